/*
 * Checks the numbering and icon id of an image icon descriptor, and for descriptor number 0 also
 * its transport mode, payload, position and type. run() does the first checks itself, then calls
 * checkPosition and checkIconType, which read the same descriptor and add their own reports.
 */
#include "engine/model/rules/descriptors/extension/ImageIconDescriptorRule.h"

#include <array>
#include <string_view>

namespace orv {

namespace {

constexpr int kModeLocalData = 0;
constexpr int kModeUrl = 1;

struct CoordinateSystem {
    uint8_t system;
    uint16_t width;
    uint16_t height;
};

// The co-ordinate systems with a size: 720x576, 1280x720, 1920x1080.
constexpr std::array<CoordinateSystem, 3> kCoordinateSystems{{{0, 720, 576}, {1, 1280, 720}, {2, 1920, 1080}}};

// The icon types the receiver profiles decode, by how the type text begins.
constexpr std::array<std::string_view, 4> kIconTypePrefixes{"image/png", "/png", "/jpeg", "image/jpeg"};

}  // namespace

void ImageIconDescriptorRule::run(ViolationLog& log)
{
    const uint8_t number = descriptor().getDescriptorNumber();
    if (number > descriptor().getLastDescriptorNumber())
        report<kNumber>(log, text(), number);
    const uint8_t iconId = descriptor().getIconId();
    if (iconId == 0)
        report<kIconId>(log, text(), 0);
    // Later descriptors of an icon end here, so the checks below must stay after this return.
    if (number != 0)
        return;

    // A negative mode means the byte is missing; as 0xFF it falls into the reserved range and is
    // reported as 255.
    const int mode = descriptor().getIconTransportMode() < 0 ? 0xFF : descriptor().getIconTransportMode();
    if (mode >= 2)
        report<kTransportMode>(log, text(), iconId, mode);
    uint16_t runLength = 0;
    // A null pointer and a zero length both count as no data.
    if (mode == kModeLocalData && (descriptor().getIconData(runLength) == nullptr || runLength == 0))
        report<kNoData>(log, text(), iconId, 0);
    if (mode == kModeUrl && (descriptor().getUrl(runLength) == nullptr || runLength == 0))
        report<kNoUrl>(log, text(), iconId);
    checkPosition(log);
    checkIconType(log);
}

void ImageIconDescriptorRule::checkPosition(ViolationLog& log)
{
    if (descriptor().getPositionFlag() != 1)
        return;
    const uint8_t system = descriptor().getCoordinateSystem();
    // Systems 3 to 6 are reported; 7 and above are not, and having no size in the table they skip
    // the origin check too.
    if (system >= 3 && system <= 6)
        report<kCoordinateSystem>(log, text(), system);
    const uint16_t x = descriptor().getIconHorizontalOrigin();
    const uint16_t y = descriptor().getIconVerticalOrigin();
    // Origins count from 0, so the size itself is already outside: in system 0 an x of 719 passes
    // and 720 is reported.
    for (const CoordinateSystem& bounds : kCoordinateSystems)
        if (bounds.system == system && (x >= bounds.width || y >= bounds.height))
            report<kOrigin>(log, text(), x, y);
}

void ImageIconDescriptorRule::checkIconType(ViolationLog& log)
{
    uint16_t typeLength = 0;
    const uint8_t* type = descriptor().getIconType(typeLength);
    // The type bytes carry their own length, and a null pointer becomes an empty view.
    const std::string_view iconType =
        type == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(type), typeLength);
    // Only the beginning has to match, with case respected; an empty type matches nothing and is
    // reported.
    for (std::string_view prefix : kIconTypePrefixes)
        if (!iconType.empty() && iconType.starts_with(prefix))
            return;
    report<kIconType>(log, text());
}

}  // namespace orv
