#include "engine/core/streams/PayloadStart.h"

#include "engine/core/demux/TsPacketView.h"
#include "engine/core/runtime/BitReader.h"
#include "engine/si/tables/SectionSyntax.h"

namespace orv {

namespace {

constexpr uint32_t kPesStartCodePrefix = 0x000001;
constexpr uint8_t kFirstStreamId = 0xBC;  // stream_ids below are not PES (ISO/IEC 13818-1 2.4.3.7)

}  // namespace

PayloadStart readPayloadStart(const uint8_t* packet, uint32_t length)
{
    TsPacketView view;
    if (packet == nullptr || view.parse(packet, length) != 0 || !view.getPusi() || view.getScramblingControl() != 0)
        return {};
    BitReader payload(packet + view.payloadOffset(), view.payloadLength());
    if (payload.peekBits(24) == kPesStartCodePrefix && payload.bytesLeft() >= 4) {
        payload.skipBytes(3);
        if (const uint8_t streamId = payload.readU8(); streamId >= kFirstStreamId)
            return {PayloadStart::Kind::Pes, streamId};
        return {};
    }
    // pointer_field, then the header of the first section that starts in the packet (stuffing,
    // table_id 0xFF, is none).
    payload.skipBytes(payload.readU8());
    const uint8_t tableId = payload.readU8();
    const bool syntaxIndicator = payload.readFlag();
    payload.skipBits(3);
    const auto sectionLength = static_cast<uint16_t>(payload.readBits(12));
    if (payload.hasError() || !keepsSectionSyntax(tableId, syntaxIndicator, sectionLength))
        return {};
    return {PayloadStart::Kind::Sections, 0};
}

}  // namespace orv
