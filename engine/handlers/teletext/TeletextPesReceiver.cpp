/*
 * Splits PES packets into data units, counts them in the report and hands EBU teletext units to
 * the callback. The worker gives each packet to processPacket, or to countDropped when it is
 * dropped; both go through countPacket, so both kinds count as received. The decoded unit lives in
 * one member that the next unit overwrites.
 */
#include "engine/handlers/teletext/TeletextPesReceiver.h"

#include "engine/core/filters/PesHeader.h"
#include "engine/handlers/teletext/TeletextReport.h"

namespace orv {

namespace {

constexpr uint8_t kPrivateStream1 = 0xBD;

namespace data_unit_id {
constexpr uint8_t kEbuTeletextNonSubtitle = 0x02;
constexpr uint8_t kEbuTeletextSubtitle = 0x03;
constexpr uint8_t kInvertedTeletext = 0xC0;
constexpr uint8_t kVps = 0xC3;
constexpr uint8_t kWss = 0xC4;
}  // namespace data_unit_id

// EBU data (EN 300 472) or VBI data (EN 301 775).
bool carriesVbiData(uint8_t dataIdentifier)
{
    return (dataIdentifier >= 0x10 && dataIdentifier <= 0x1F) || (dataIdentifier >= 0x99 && dataIdentifier <= 0x9B);
}

// The low five bits of the first field byte are the line offset, so 0xE7 gives 7 and the result
// stays within 0 to 31.
uint16_t lineOf(std::span<const uint8_t> field)
{
    return field.empty() ? TeletextDataUnit::kNoLine : uint16_t(field[0] & 0x1F);
}

}  // namespace

TeletextPesReceiver::TeletextPesReceiver(FilterFacility* facility, TeletextReport& report)
    : report_(report), worker_(facility)
{
    worker_.setCallback([this](const PesHeader& packet) { processPacket(packet); });
    worker_.setDroppedCallback([this](const PesHeader& packet) { countDropped(packet); });
}

int TeletextPesReceiver::start(uint16_t pid)
{
    return worker_.start(pid, std::nullopt);
}

int TeletextPesReceiver::stop()
{
    return worker_.stop();
}

std::span<const uint8_t> TeletextPesReceiver::countPacket(const PesHeader& packet)
{
    report_.addPesPacket(1);
    if (packet.getStreamId() != kPrivateStream1)
        return {};
    uint32_t length = 0;
    const uint8_t* bytes = packet.getPayload(length);
    // The length test must precede the read of bytes[0]. An accepted payload thus holds at least
    // one byte, which lets callers take an empty span as a refusal.
    if (bytes == nullptr || length < 1 || !carriesVbiData(bytes[0]))
        return {};
    return std::span<const uint8_t>(bytes, length);
}

void TeletextPesReceiver::countDropped(const PesHeader& packet)
{
    if (!countPacket(packet).empty())
        report_.countNotDecoded();
}

void TeletextPesReceiver::processPacket(const PesHeader& packet)
{
    const std::span<const uint8_t> payload = countPacket(packet);
    if (payload.empty())
        return;
    const uint64_t pts = packet.getPts();
    // Units start after the one-byte data_identifier. In a payload of 47 bytes, a first unit of
    // length 44 ends at 1 + 2 + 44 = 47, which still fits, and the walk ends there.
    size_t offset = 1;
    while (offset + 2 < payload.size()) {
        const uint8_t id = payload[offset];
        const size_t unitLength = payload[offset + 1];
        if (offset + 2 + unitLength > payload.size())
            break;
        handleUnit(id, payload.subspan(offset + 2, unitLength), pts);
        offset += 2 + unitLength;
    }
}

void TeletextPesReceiver::handleUnit(uint8_t dataUnitId, std::span<const uint8_t> field, uint64_t pts)
{
    switch (dataUnitId) {
    case data_unit_id::kEbuTeletextNonSubtitle:
    case data_unit_id::kEbuTeletextSubtitle: {
        report_.countEbuUnitOnPid();
        // Parsing comes first because both the page filter and the callback read unit_.
        unit_.parse(pts, field);
        // Every unit, of either type, moves the page transmission on.
        const bool ofPage = page_.has_value() && page_->follow(unit_);
        // With no page set, ofPage is false and subtitle mode drops every 0x02 unit. This return
        // also bypasses the observer.
        if (mode_ == Mode::Subtitle && dataUnitId == data_unit_id::kEbuTeletextNonSubtitle && !ofPage)
            return;
        if (callback_)
            callback_(unit_);
        report_.countTeletextUnit(lineOf(field));
        report_.countEbuUnitOfType(dataUnitId);
        break;
    }
    case data_unit_id::kInvertedTeletext:
        // Adds to the teletext total but to neither EBU type, so that total can exceed the sum of
        // the two.
        report_.countTeletextUnit(lineOf(field));
        break;
    case data_unit_id::kVps:
        report_.countVpsUnit(lineOf(field));
        break;
    case data_unit_id::kWss:
        report_.countWssUnit(lineOf(field));
        break;
    default:
        return;
    }
    if (observer_)
        observer_();
}

}  // namespace orv
