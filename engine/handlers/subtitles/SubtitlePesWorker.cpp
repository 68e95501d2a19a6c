/*
 * Takes PES packets from the filter's thread, counts them by stream_id and splits subtitle
 * payloads into segments. Each complete segment is dumped and counted, but only those of the
 * selected pages reach a decoder, which changes the page. Packets dropped by an abort go through
 * the same counting without being read.
 */
#include "engine/handlers/subtitles/SubtitlePesWorker.h"

#include "engine/core/filters/PesHeader.h"
#include "engine/handlers/subtitles/SegmentDecoders.h"
#include "engine/handlers/subtitles/SubtitlePage.h"
#include "engine/handlers/subtitles/SubtitleReport.h"
#include "engine/handlers/subtitles/SubtitleSegments.h"

namespace orv {

namespace {
constexpr uint8_t kPrivateStream1 = 0xBD;
constexpr uint8_t kPaddingStream = 0xBE;
constexpr uint8_t kDataIdentifier = 0x20;
constexpr uint8_t kSubtitleStreamId = 0x00;
}  // namespace

SubtitlePesWorker::SubtitlePesWorker(FilterFacility* facility, SubtitleReport& report, SubtitlePage& page)
    : report_(report), page_(page), worker_(facility)
{
    worker_.setCallback([this](const PesHeader& packet) { processPacket(packet); });
    worker_.setDroppedCallback([this](const PesHeader& packet) { countDropped(packet); });
    // An aborted scan writes no more bitmaps.
    page_.setCancelled([this] { return worker_.aborting(); });
}

void SubtitlePesWorker::setPages(uint16_t compositionPageId, uint16_t ancillaryPageId)
{
    compositionPageId_ = compositionPageId;
    ancillaryPageId_ = ancillaryPageId;
}

int SubtitlePesWorker::start(uint16_t pid, uint16_t compositionPageId, uint16_t ancillaryPageId, uint16_t pcrPid)
{
    setPages(compositionPageId, ancillaryPageId);
    return worker_.start(pid, pcrPid);
}

int SubtitlePesWorker::stop()
{
    return worker_.stop();
}

// True only for private stream 1, the packets whose payload may be read; padding is counted and
// then ends here.
bool SubtitlePesWorker::countPacket(const PesHeader& packet)
{
    if (packet.getStreamId() == kPaddingStream)
        report_.countPaddingPacket();
    if (packet.getStreamId() != kPrivateStream1)
        return false;
    report_.addPesPacket(1);
    return true;
}

void SubtitlePesWorker::countDropped(const PesHeader& packet)
{
    if (countPacket(packet))
        report_.countNotDecoded();
}

void SubtitlePesWorker::processPacket(const PesHeader& packet)
{
    if (!countPacket(packet))
        return;
    const uint64_t pts = packet.getPts();
    // Equal times count as late too. The result holds for the whole packet but is reported once
    // per segment.
    const bool late = packet.getPcrBase() >= pts;
    uint32_t length = 0;
    const uint8_t* bytes = packet.getPayload(length);
    if (bytes == nullptr || length < 2 || bytes[0] != kDataIdentifier || bytes[1] != kSubtitleStreamId)
        return;
    const std::span<const uint8_t> payload(bytes, length);
    size_t offset = 2;
    // Asks for at least one byte beyond a header, so the length field can be read and a lone end
    // marker stops the loop. A segment of length 0 is still read when that marker follows it.
    while (offset + kSegmentHeaderSize < payload.size()) {
        const std::span<const uint8_t> rest = payload.subspan(offset);
        // The length is big-endian and leaves out the header: bytes 0x01 0x2C mean 300 bytes after
        // it.
        const size_t total = kSegmentHeaderSize + size_t((rest[4] << 8) | rest[5]);
        if (rest[0] != kSegmentSyncByte) {
            report_.syncError();
            // Trusts the length field even without the sync byte. The step is at least one header,
            // so the loop ends, and one past the payload ends it at once.
            offset += total;
            continue;
        }
        // A segment cut off by the end of the packet is neither dumped nor counted, and nothing
        // follows it.
        if (total > rest.size())
            break;
        const SubtitleSegment segment(rest.first(total));
        report_.dumpSegment(packet, segment);
        if (late)
            report_.lateArrival();
        if (const SegmentDecoder decode = segmentDecoderFor(segment.type())) {
            const uint8_t type = segment.type();
            const bool ancillary = type == segment_type::kClutDefinition || type == segment_type::kObjectData;
            // The ancillary page may supply only CLUTs and object data; its other segments are
            // dumped and counted but not applied.
            if (segment.pageId() == compositionPageId_ || (ancillary && segment.pageId() == ancillaryPageId_)) {
                // Comes before the decoder: bitmaps of an earlier PTS must be written before this
                // segment changes their regions or CLUTs.
                page_.beginSegment(pts);
                decode(page_, pts, segment);
            }
        }
        report_.countSegment();
        if (observer_)
            observer_();
        offset += total;
    }
}

}  // namespace orv
