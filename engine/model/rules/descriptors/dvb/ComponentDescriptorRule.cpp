/*
 * Checks the descriptor's own codes and text first, then compares it with the service's stored
 * PMT. The component_tag leads to a PMT stream, and a small table says which stream_type that
 * stream should have. The store is certain to be there, but the registry may be null and is tested
 * before each use.
 */
#include "engine/model/rules/descriptors/dvb/ComponentDescriptorRule.h"

#include <array>

#include "engine/model/store/SITableStore.h"
#include "engine/si/registry/DvbRegistry.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

struct RequiredStreamType {
    uint8_t streamContent;
    uint8_t streamType;
};

// The stream_type each stream_content needs in the PMT; other stream_content values need none.
constexpr std::array<RequiredStreamType, 7> kRequiredStreamTypes{{
    {0x1, 0x02},  // MPEG-2 video
    {0x2, 0x03},  // MPEG-1 layer 2 audio
    {0x3, 0x06},  // subtitles and teletext in PES private data
    {0x4, 0x06},  // AC-3
    {0x5, 0x1B},  // H.264/AVC video
    {0x6, 0x11},  // HE-AAC audio (LATM)
    {0x7, 0x06},  // DTS
}};

constexpr bool isUserDefinedStreamContent(uint8_t streamContent) { return streamContent >= 0x0C; }

}  // namespace

void ComponentDescriptorRule::run(ViolationLog& log)
{
    const uint8_t streamContent = descriptor().getStreamContent();
    const uint8_t componentType = descriptor().getComponentType();
    const uint8_t componentTag = descriptor().getComponentTag();
    if (isUserDefinedStreamContent(streamContent))
        reportUnscoped<kContentUnscoped, kContentIllegalSpecifier>(log, descriptorText(), streamContent);
    // Without a registry this row is given for every component_type, while the user-defined test
    // below is skipped.
    if (registry() == nullptr || !registry()->isValidComponentType(streamContent, componentType))
        report<kTypeReserved>(log, descriptorText(), streamContent, componentType);
    if (registry() != nullptr && registry()->isUserDefinedComponentType(streamContent, componentType))
        reportUnscoped<kTypeUnscoped, kTypeIllegalSpecifier>(log, descriptorText(), streamContent, componentType);
    checkText(log, descriptor().getText(), kTextComponentText, "component");
    const int streamType = mismatchedStreamType(streamContent, componentTag);
    if (streamType >= 0)
        report<kStreamType>(log, descriptorText(), componentTag, streamType);
}

// Returns the stream_type found, not the one required, because the row prints what the PMT holds.
// With stream_content 0x5, a PMT stream of type 0x02 returns 2, and one of type 0x1B returns -1.
int ComponentDescriptorRule::mismatchedStreamType(uint8_t streamContent, uint8_t componentTag) const
{
    if (location()->getFlag() == 0)
        return -1;
    PmtTable* pmt = store()->findPmt(location()->getServiceId());
    PmtStream* stream = pmt == nullptr ? nullptr : pmt->findStreamByComponentTag(componentTag);
    // No stored PMT, or no stream with this tag, leaves nothing to compare and gives no row.
    if (stream == nullptr)
        return -1;
    for (const RequiredStreamType& required : kRequiredStreamTypes)
        if (required.streamContent == streamContent)
            return stream->getStreamType() == required.streamType ? -1 : stream->getStreamType();
    // Reached by a stream_content outside the table, such as 0x9.
    return -1;
}

}  // namespace orv
