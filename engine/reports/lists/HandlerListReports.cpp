#include "engine/reports/lists/HandlerListReports.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/demux/PidStatistics.h"
#include "engine/model/ScanCoverage.h"
#include "engine/reports/lists/ComponentValues.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"

namespace orv {

namespace {

// Longest name a VBI row shows before its " - VPS" or " - WSS".
constexpr size_t kMaxVbiServiceChars = 255;

std::string formatted(const char* format, unsigned value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string pidText(uint16_t pid)
{
    return formatted("0x%04X", pid);
}

std::string countText(uint32_t value)
{
    return formatted("%u", value);
}

// The comment of a row whose PES packets a Stop kept, in part, from the decoding.
std::string notDecodedPesText(uint32_t pesPackets, uint32_t notDecoded)
{
    return notDecodedText(pesPackets, notDecoded, "PES packets");
}

// The comment of a row, marking the row when it is an error.
std::string commentOf(AbsentComment comment, ListRow& row)
{
    if (comment.error)
        row.markError();
    return std::move(comment.text);
}

// The comment of a TELETEXT row, marking the row when it is an error.
std::string teletextComment(const TeletextComponentValues& c, const ScanCoverage* coverage, ListRow& row)
{
    // A handler not served read nothing: the row says why, and calls nothing absent.
    if (!c.notServed.empty()) {
        row.markError();
        return c.notServed;
    }
    if (c.teletextUnits == 0) {
        // The pages may be in the packets the Stop kept from the decoding.
        if (c.notDecoded > 0)
            return notDecodedPesText(c.pesPackets, c.notDecoded);
        // Of the part read, in a stopped scan: the rest of the input may carry the page.
        if (c.subtitlePage && c.ebuUnitsOnPid > 0)
            return coverage != nullptr ? coverage->readText("Page not sent") : std::string("Page not sent");
        // Or in the part of the input a Stop kept from the reading.
        if (c.pesPackets == 0)
            return commentOf(nothingReadComment(coverage, "No Teletext Pages", "PES packets", c.pid), row);
        row.markError();
        return "No Teletext Pages";
    }
    if (c.subtitlePage && c.unitsOf02 > 0)
        return c.unitsOf03 > 0 ? "Page in data units 0x02 and 0x03" : "Page in data units 0x02";
    return "";
}

// The comment of a component whose handler received no PES packet.
AbsentComment noPesComment(const PidStatistics* statistics, uint16_t pid, const ScanCoverage* coverage)
{
    return statistics != nullptr && statistics->hasPackets(pid)
               ? nothingReadComment(coverage, "No PES packets found", "PES packets", pid)
               : absentPidComment(coverage, pid);
}

}  // namespace

std::string lineRangeText(const std::vector<uint16_t>& lines)
{
    if (lines.empty())
        return "-";
    if (lines.size() == 1)
        return countText(lines.front());
    return countText(lines.front()) + " - " + countText(lines.back());
}

std::string sampleRateText(uint32_t hertz)
{
    const uint32_t remainder = hertz % 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%u.%01uKHz", hertz / 1000, remainder <= 10 ? remainder : 1u);
    return text;
}

// ---- AUDIOLIST ----

AudioListReport::AudioListReport(SIListView* view, const PidStatistics* pidStatistics, AnalysisGate analysis)
    : ListReportBase(view, listcolumns::kAudio, analysis), pidStatistics_(pidStatistics)
{
}

int32_t AudioListReport::update(const ListReportInput& input)
{
    if (input.components != nullptr)
        writeRows(audioComponentValues(*input.components), input.coverage);
    return -1;
}

void AudioListReport::writeRows(const std::vector<AudioComponentValues>& components,
                                const ScanCoverage* coverage)
{
    if (view() == nullptr)
        return;
    if (components.empty()) {
        writeEmptyListRow(coverage, "No Audio Streams found", 6);
        return;
    }
    for (const AudioComponentValues& c : components) {
        ListRow row(view());
        row.cell(c.name).cell(pidText(c.pid)).cell(countText(c.frames));
        if (c.frames == 0)
            row.cell("-").cell("-").cell("-");
        else
            row.cell(c.codec).cell(sampleRateText(c.sampleRate)).cell(c.bitRate == 0 ? "-" : countText(c.bitRate / 1000));
        std::string comment;
        bool error = true;
        if (!c.notServed.empty()) {
            // Its handler read nothing: the row says why, and calls nothing absent.
            comment = c.notServed;
        } else if (c.frames == 0 && pidStatistics_ != nullptr && pidStatistics_->isScrambled(c.pid)) {
            comment = "Scrambled";
            error = false;
            row.markScrambled();
        } else if (c.pesPackets == 0) {
            AbsentComment absent = noPesComment(pidStatistics_, c.pid, coverage);
            comment = std::move(absent.text);
            error = absent.error;
        } else if (c.frames == 0 && c.notDecoded > 0) {
            // The frames, or the coding, may be in the packets the Stop kept from the analysis.
            comment = notDecodedPesText(c.pesPackets, c.notDecoded);
            error = false;
        } else if (c.frames == 0 && !c.codingNamed) {
            comment = "coding not recognised";
            error = false;
        } else if (c.frames == 0) {
            comment = "No Audio Frames";
        } else {
            if (c.latePercent > 0)
                comment = formatted("Late Arrival Frames(%u%%)", c.latePercent);
            if (c.ptsErrors > 0)
                comment += (comment.empty() ? "" : ",") + formatted("%u PTS errors", c.ptsErrors);
        }
        if (error && !comment.empty())
            row.markError();
        row.cell(comment);
    }
}

// ---- SUBTITLES ----

SubtitleListReport::SubtitleListReport(SIListView* view, const PidStatistics* pidStatistics,
                                       AnalysisGate analysis)
    : ListReportBase(view, listcolumns::kSubtitles, analysis), pidStatistics_(pidStatistics)
{
}

int32_t SubtitleListReport::update(const ListReportInput& input)
{
    if (input.components != nullptr)
        writeRows(subtitleComponentValues(*input.components), input.coverage);
    return -1;
}

void SubtitleListReport::writeRows(const std::vector<SubtitleComponentValues>& components,
                                   const ScanCoverage* coverage)
{
    if (view() == nullptr)
        return;
    if (components.empty()) {
        writeEmptyListRow(coverage, "No Subtitles Found", 7);
        return;
    }
    for (const SubtitleComponentValues& c : components) {
        ListRow row(view());
        const bool clut = c.clutDepth == 2 || c.clutDepth == 4 || c.clutDepth == 8;
        row.cell(c.name)
            .cell(pidText(c.pid))
            .cell(countText(c.compositionPageId))
            .cell(countText(c.pageCompositions))
            .cell(countText(c.segments))
            .cell(clut ? formatted("%u-bit", c.clutDepth) : std::string("-"))
            .cell(countText(c.displayDefinitions));
        std::string comment;
        bool error = false;
        const auto finding = [&](std::string text) {
            comment = std::move(text);
            error = true;
        };
        // Padding alone is what a PID with nothing to show carries: no finding.
        const bool paddingOnly = c.pesPackets == 0 && c.paddingPes > 0;
        const bool noPages = c.segments == 0 || c.pageCompositions == 0 || c.pageStarts == 0;
        if (!c.notServed.empty())
            // Its handler read nothing: the row says why, and calls nothing absent.
            finding(c.notServed);
        else if (paddingOnly)
            comment = formatted("%u padding PES packets only", c.paddingPes);
        else if (c.pesPackets == 0) {
            AbsentComment absent = noPesComment(pidStatistics_, c.pid, coverage);
            comment = std::move(absent.text);
            error = absent.error;
        }
        else if (noPages && c.notDecoded > 0)
            // The pages and display sets may be in the packets the Stop kept from the decoding.
            comment = notDecodedPesText(c.pesPackets, c.notDecoded);
        else if (c.segments == 0 || c.pageCompositions == 0)
            finding(formatted("%u PES packets but no subtitle pages", c.pesPackets));
        else if (c.pageStarts == 0)
            finding(formatted("%u pages but no display sets", c.pageCompositions));
        else if (c.latePercent > 0)
            finding(formatted("Late Arrival subtitles(%u%%)", c.latePercent));
        else if (c.syncErrors > 0)
            finding(formatted("%u Segment Sync Errors", c.syncErrors));
        // What the scan's subtitle limits refused comes besides any finding of the stream.
        const auto add = [&](const std::string& limit) {
            comment += (comment.empty() ? "" : ",") + limit;
            error = error || !paddingOnly;
        };
        if (c.refusedBitmaps > 0)
            add(formatted("%u region bitmaps not written (output limit)", c.refusedBitmaps));
        if (c.undrawnRegions > 0)
            add(formatted("%u regions not drawn (memory limit)", c.undrawnRegions));
        if (c.undumpedSegments > 0)
            add(formatted("%u segments not dumped (output limit)", c.undumpedSegments));
        if (error)
            row.markError();
        row.cell(comment);
    }
}

// ---- TELETEXT ----

TeletextListReport::TeletextListReport(SIListView* view, AnalysisGate analysis)
    : ListReportBase(view, listcolumns::kTeletext, analysis)
{
}

int32_t TeletextListReport::update(const ListReportInput& input)
{
    if (input.components != nullptr)
        writeRows(teletextComponentValues(*input.components), input.coverage);
    return -1;
}

void TeletextListReport::writeRows(const std::vector<TeletextComponentValues>& components,
                                   const ScanCoverage* coverage)
{
    if (view() == nullptr)
        return;
    if (components.empty()) {
        writeEmptyListRow(coverage, "No Teletext Pages Found", 4);
        return;
    }
    for (const TeletextComponentValues& c : components) {
        ListRow row(view());
        const unsigned magazine = c.magazine == 0 ? 8 : c.magazine;
        const bool units = c.teletextUnits != 0;
        row.cell(c.name)
            .cell(pidText(c.pid))
            .cell(formatted("%03X", magazine * 256 + c.page))
            .cell(lineRangeText(c.teletextLines))
            .cell(!units ? "-" : c.parallelMode ? "Parallel" : "Serial")
            .cell(countText(c.teletextUnits));
        row.cell(teletextComment(c, coverage, row));
    }
}

// ---- VBI ----

VbiListReport::VbiListReport(SIListView* view, AnalysisGate analysis)
    : ListReportBase(view, listcolumns::kVbi, analysis)
{
}

int32_t VbiListReport::update(const ListReportInput& input)
{
    const std::vector<TeletextComponentValues> none;
    writeRows(input.components != nullptr ? teletextComponentValues(*input.components) : none,
              input.secondComponents != nullptr ? teletextComponentValues(*input.secondComponents) : none,
              input.coverage);
    return -1;
}

void VbiListReport::writeServiceRow(const TeletextComponentValues& component, const char* service, uint32_t units,
                                    const std::vector<uint16_t>& lines)
{
    ListRow row(view());
    row.cell(component.name.substr(0, kMaxVbiServiceChars) + " - " + service)
        .cell(pidText(component.pid))
        .cell(lineRangeText(lines))
        .cell(countText(units));
}

void VbiListReport::writeRows(const std::vector<TeletextComponentValues>& teletext,
                              const std::vector<TeletextComponentValues>& vbi, const ScanCoverage* coverage)
{
    if (view() == nullptr)
        return;
    bool written = false;
    for (const std::vector<TeletextComponentValues>* list : {&teletext, &vbi}) {
        for (const TeletextComponentValues& c : *list) {
            if (c.vpsUnits != 0) {
                writeServiceRow(c, "VPS", c.vpsUnits, c.vpsLines);
                written = true;
            }
            if (c.wssUnits != 0) {
                writeServiceRow(c, "WSS", c.wssUnits, c.wssLines);
                written = true;
            }
        }
    }
    // A VBI data stream whose handler was not served is named with why: whether it carries a
    // service is not known.
    for (const TeletextComponentValues& c : vbi) {
        if (c.notServed.empty())
            continue;
        ListRow row(view());
        row.cell(c.name.substr(0, kMaxVbiServiceChars)).cell(pidText(c.pid)).cell("-").cell("-").cell(c.notServed);
        row.markError();
        written = true;
    }
    if (written)
        return;
    // Whether the packets a Stop kept from the decoding carried a service is not known: the PIDs
    // of such packets say so in place of the row that would say no service was found.
    for (const std::vector<TeletextComponentValues>* list : {&teletext, &vbi}) {
        for (const TeletextComponentValues& c : *list) {
            if (c.notDecoded == 0)
                continue;
            ListRow row(view());
            row.cell(c.name.substr(0, kMaxVbiServiceChars))
                .cell(pidText(c.pid))
                .cell("-")
                .cell("-")
                .cell(notDecodedPesText(c.pesPackets, c.notDecoded));
            written = true;
        }
    }
    if (!written)
        writeEmptyListRow(coverage, "No VBI Data Service Found", 4);
}

std::unique_ptr<ListReport> newAudioListReport(SIListView* view, const PidStatistics* pidStatistics,
                                               AnalysisGate analysis)
{
    return std::make_unique<AudioListReport>(view, pidStatistics, analysis);
}

std::unique_ptr<ListReport> newSubtitleListReport(SIListView* view, const PidStatistics* pidStatistics,
                                                  AnalysisGate analysis)
{
    return std::make_unique<SubtitleListReport>(view, pidStatistics, analysis);
}

std::unique_ptr<ListReport> newTeletextListReport(SIListView* view, AnalysisGate analysis)
{
    return std::make_unique<TeletextListReport>(view, analysis);
}

std::unique_ptr<ListReport> newVbiListReport(SIListView* view, AnalysisGate analysis)
{
    return std::make_unique<VbiListReport>(view, analysis);
}

}  // namespace orv
