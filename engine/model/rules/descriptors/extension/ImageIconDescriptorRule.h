#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/extension/ImageIconDescriptor.h"

namespace orv {

// image_icon_descriptor (0x7F, extension 0x00): descriptor_number not above the last, an icon_id
// other than 0; in the first descriptor of an icon also a defined transport mode (255 when the
// byte is missing), icon data or a URL as the mode says, a defined co-ordinate system holding the
// origin, and a PNG or JPEG icon type.
class ImageIconDescriptorRule : public DescriptorRuleFrame<ImageIconDescriptorRule, ImageIconDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t {
        kNumber,
        kIconId,
        kTransportMode,
        kNoData,
        kNoUrl,
        kCoordinateSystem,
        kOrigin,
        kIconType,
    };
    static constexpr std::array<RuleFormat, 8> kFormats{{
        {kDescriptorErrorId, 0, "%s descriptor number (%d) exceeds last"},
        {kDescriptorErrorId, 0, "%s image icon ID (%d) is not allowed"},
        {kDescriptorErrorId, 0, "%s image icon ID (%d) transport mode (%d) reserved value"},
        {kDescriptorErrorId, 0, "%s image icon ID (%d) descriptor (%d) has no image data bytes"},
        {kDescriptorErrorId, 0, "%s image icon ID (%d) URL is not valid encoding"},
        {kDescriptorErrorId, 0, "%s image icon co-ordinate system (%d) reserved value"},
        {kDescriptorErrorId, 0, "%s image icon origin xy (%d,%d) exceeds co-ordinate system"},
        {kDescriptorErrorId, 0, "%s image icon type encoding not standard STB profile"},
    }};

    void run(ViolationLog& log);

private:
    const char* text() const { return extensionText(0x00); }
    void checkPosition(ViolationLog& log);
    void checkIconType(ViolationLog& log);
};

}  // namespace orv
