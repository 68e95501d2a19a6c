/*
 * Copies the counters of component records into plain value structs, from which the list reports
 * write their rows without touching the records again. Each public function hands valuesOf a
 * record kind and a lambda that reads one record, and valuesOf does the filtering and the cast.
 * Teletext records also yield line lists, which pass through a fixed stack buffer before they are
 * stored.
 */
#include "engine/reports/lists/ComponentValues.h"

#include <algorithm>
#include <array>

#include "engine/model/components/ComponentRecords.h"

namespace orv {

namespace {

// The most line numbers a line list is read with.
constexpr int kMaxLines = 350;

// The list is passed as a pointer to a member function, so this one body serves the teletext, VPS
// and WSS lines.
std::vector<uint16_t> lines(const TeletextRecord& record, int (TeletextRecord::*list)(uint16_t*, int) const)
{
    // Read into the stack and kept at the size read: most streams list no line, and a list of
    // thousands of teletext streams would otherwise allocate and clear the most for each.
    std::array<uint16_t, kMaxLines> read;
    // The count is held to 0..kMaxLines before it serves as an offset into the buffer: -1 gives an
    // empty list, and 400 copies 350 entries instead of reading past the end. The buffer is not
    // cleared, so only entries below the count may be used.
    const int count = std::clamp((record.*list)(read.data(), kMaxLines), 0, kMaxLines);
    return std::vector<uint16_t>(read.begin(), read.begin() + count);
}

// The records of one kind, in list order.
template <class Record, class Values, class Read>
std::vector<Values> valuesOf(const ComponentList& records, ComponentRecordKind kind, Read read)
{
    std::vector<Values> out;
    // The cast is unchecked, so the kind test before it is what makes it valid: a caller must pair
    // each kind with its own Record type. Null entries are skipped.
    for (const auto& record : records)
        if (record && record->kind() == kind)
            out.push_back(read(static_cast<const Record&>(*record)));
    return out;
}

}  // namespace

std::vector<AudioComponentValues> audioComponentValues(const ComponentList& records)
{
    // Record and Values are spelled out because neither can be deduced from the arguments.
    return valuesOf<AudioRecord, AudioComponentValues>(records, ComponentRecordKind::Audio, [](const AudioRecord& r) {
        AudioComponentValues v;
        v.name = r.getName();
        v.pid = r.getPid();
        v.pesPackets = r.getPesPacketCount();
        v.notDecoded = r.getNotDecodedCount();
        v.frames = r.getHeaderCount();
        v.codec = r.getCodecName();
        v.sampleRate = r.getSampleRate();
        v.bitRate = r.getBitRate();
        v.ptsErrors = r.getPtsErrorCount();
        v.latePercent = r.getLatePercent();
        v.codingNamed = r.isCodingNamed();
        // When this text is not empty, the AUDIOLIST row shows it instead of judging the counts.
        v.notServed = r.getFilterRefusal();
        return v;
    });
}

std::vector<SubtitleComponentValues> subtitleComponentValues(const ComponentList& records)
{
    return valuesOf<SubtitleRecord, SubtitleComponentValues>(
        records, ComponentRecordKind::Subtitle, [](const SubtitleRecord& r) {
            SubtitleComponentValues v;
            v.name = r.getName();
            v.pid = r.getPid();
            v.compositionPageId = r.getCompositionPageId();
            v.pesPackets = r.getPesPacketCount();
            v.notDecoded = r.getNotDecodedCount();
            v.paddingPes = r.getPaddingPesCount();
            v.pageCompositions = r.getPageCompositionCount();
            v.segments = r.getSegmentCount();
            v.displayDefinitions = r.getDisplayDefinitionCount();
            v.pageStarts = r.getPageStartCount();
            // The SUBTITLES report shows 2, 4 or 8 as a bit depth and any other value as "-".
            v.clutDepth = r.getClutDepth();
            v.latePercent = r.getLatePercent();
            v.syncErrors = r.getSyncErrorCount();
            v.refusedBitmaps = r.getRefusedBitmapCount();
            v.undrawnRegions = r.getUndrawnRegionCount();
            v.undumpedSegments = r.getUndumpedSegmentCount();
            v.notServed = r.getFilterRefusal();
            return v;
        });
}

std::vector<TeletextComponentValues> teletextComponentValues(const ComponentList& records)
{
    return valuesOf<TeletextRecord, TeletextComponentValues>(
        records, ComponentRecordKind::Teletext, [](const TeletextRecord& r) {
            TeletextComponentValues v;
            v.name = r.getName();
            v.pid = r.getPid();
            v.magazine = r.getMagazine();
            v.page = r.getPage();
            // This flag lets the TELETEXT report say "Page not sent" when the PID carried EBU
            // units but none for this page.
            v.subtitlePage = r.getTeletextType() == 2 || r.getTeletextType() == 5;
            v.pesPackets = r.getPesPacketCount();
            v.notDecoded = r.getNotDecodedCount();
            v.teletextUnits = r.getTeletextUnitCount();
            v.unitsOf02 = r.getEbuUnitCount(0x02);
            v.unitsOf03 = r.getEbuUnitCount(0x03);
            v.ebuUnitsOnPid = r.getEbuUnitsOnPid();
            v.vpsUnits = r.getVpsCount();
            v.wssUnits = r.getWssCount();
            v.parallelMode = r.hasParallelMode() != 0;
            v.teletextLines = lines(r, &TeletextRecord::listTeletextLines);
            v.vpsLines = lines(r, &TeletextRecord::listVpsLines);
            v.wssLines = lines(r, &TeletextRecord::listWssLines);
            v.notServed = r.getFilterRefusal();
            return v;
        });
}

}  // namespace orv
