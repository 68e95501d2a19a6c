/*
 * Builds the PID list in one pass of update() over the statistics and one over the PIDs the tables
 * name. The first pass writes a row for each PID that carried packets, the second a row for each
 * named PID that carried none. update() first stores the usage map, scan coverage, sync loss count
 * and capture time in members, and the row helpers read them there, so the helpers work only
 * during an update. Judging a row and writing its notes also send findings to the violation sink,
 * so each of the two runs once per row.
 */
#include "engine/reports/lists/PidListReport.h"

#include <cstdio>
#include <string>

#include "engine/core/common/StreamClock.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/streams/HiddenPidRecords.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/lists/ListReportBase.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/PidUsageLookup.h"
#include "engine/si/names/tables/PidKindNames.h"

namespace orv {

namespace {

constexpr uint16_t kMegaFramePid = 0x0015;
constexpr uint16_t kNullPid = 0x1FFF;
constexpr uint8_t kPmtTableId = 0x02;
// Longest notes cell and finding text.
constexpr std::size_t kMaxTextChars = 508;

// Takes printf arguments, so a std::string has to go in as c_str(). Output beyond 508 characters
// is cut off, still terminated.
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[kMaxTextChars + 1];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// knownPidName of a PID whose identity is asked already.
std::optional<std::string> knownName(const PidIdentity& identity, uint16_t pid)
{
    // The two fixed PIDs are tested first, so no table can rename them. A name from the tables
    // then wins over the generic name of a reserved PID.
    if (pid == kMegaFramePid)
        return "Mega-frame";
    if (pid == kNullPid)
        return "Null Packets";
    if (identity.naming != PidIdentity::Naming::Never)
        return identity.label();
    if (isReservedPid(pid))
        return pidKindName(pid);
    return std::nullopt;
}

// No lock: the reports run on one engine thread at a time (see ListReport).
class PidListReport final : public ListReportBase {
public:
    PidListReport(SIListView* view, HiddenPidRecords* hiddenPids, TableRepetitionMonitor* monitor,
                  PcrAnalyser* pcrAnalyser, const StreamClock* clock, ViolationSink* sink)
        : ListReportBase(view, listcolumns::kPidList),
          hiddenPids_(hiddenPids),
          monitor_(monitor),
          pcrAnalyser_(pcrAnalyser),
          clock_(clock),
          sink_(sink)
    {
    }

    int32_t update(const ListReportInput& input) override
    {
        // Only these three are required: -1 means that nothing was written. The monitor, analyser,
        // clock, hidden records and sink may each be null, and what they supply then counts as
        // zero, unknown or absent.
        if (view() == nullptr || input.pidUsage == nullptr || input.pidStatistics == nullptr)
            return -1;
        usage_ = input.pidUsage;
        // Never null during an update, so isErrorRow() and notes() use it without a check.
        coverage_ = input.coverage != nullptr ? input.coverage : &whole_;
        rows_ = 0;
        // Read once, so that all rows are measured against the same number of sync losses.
        syncLosses_ = monitor_ != nullptr ? monitor_->getSyncLossCount() : 0;
        statistics_ = input.pidStatistics;
        captureTicks_ = clock_ != nullptr ? clock_->captureTicks() : std::nullopt;
        // Each row is one item of the work after an abort; a list it stops says nothing of the rest.
        for (uint32_t pid = 0; pid < 8192; ++pid) {
            const PidStatsRecord stats = input.pidStatistics->getPidRecord(uint16_t(pid));
            // The presence test comes first, so that only PIDs due a row are counted as work
            // items.
            if (stats.isPresent() && nextItem(input.work))
                writePresent(stats);
        }
        // One row per PID, with every use of it, however many programs or tables name it.
        for (const uint16_t pid : usage::pids(usage_)) {
            const PidStatsRecord stats = input.pidStatistics->getPidRecord(pid);
            // PIDs that carried packets have their row from the first loop; skipping them here
            // keeps a PID from being listed twice.
            if (!stats.isPresent() && nextItem(input.work))
                writeAbsent(pid, stats, input.coverage);
        }
        // An empty list gets a message only when the work ran to its end. After an abort, no rows
        // does not mean no PIDs.
        if (rows_ == 0 && !workStopped(input.work))
            writeMessageRow(view(), noneFoundText(input.coverage, "No active PIDS transmitted").c_str(), "-", 4);
        // Both may point at objects the caller owns, so they are dropped before returning.
        usage_ = nullptr;
        coverage_ = nullptr;
        return 0;
    }

private:
    void finding(const char* ruleId, const std::string& text)
    {
        // The text goes in as an argument of "%s", so a percent sign in it is not taken for a
        // format. Without a sink the finding is dropped, but the row keeps its note and colour.
        if (sink_ != nullptr)
            sink_->report(ruleId, 0, "%s", text.c_str());
    }

    std::string reference(uint16_t pid, const PidIdentity& identity)
    {
        // Tables and standards come first; the hidden records are asked only about a PID that
        // neither can name.
        if (std::optional<std::string> known = knownName(identity, pid))
            return std::move(*known);
        const HiddenPidRecord* hidden = hiddenPids_ != nullptr ? hiddenPids_->findRecord(pid) : nullptr;
        // A stream_id of 0 stands for none recorded, and the PID is then described by its tables.
        if (hidden != nullptr && hidden->pesStreamId != 0)
            return format("Hidden PES Stream (stream_id 0x%02X)", hidden->pesStreamId);
        if (hidden == nullptr || !hidden->hasTables || hidden->tableIdCount == 0)
            return "Hidden unknown type";
        // With several table ids no single one describes the PID, so only the general name is
        // given. With one, the table is named: table_id 0x02 with first identifier 5 reads "Hidden
        // PMT (0x02) Program 5".
        if (hidden->tableIdCount > 1)
            return "Hidden Section Stream";
        // A table without a recorded identifier is shown with 0.
        const uint16_t identifier = hidden->identifierCount > 0 ? hidden->identifiers[0] : 0;
        if (hidden->tableIds[0] == kPmtTableId)
            return format("Hidden %s (0x%02X) Program %d", "PMT", kPmtTableId, identifier);
        return format("Hidden Sections Table 0x%02X (0x%02X)", hidden->tableIds[0], identifier);
    }

    uint32_t droppedPes(uint16_t pid) const { return monitor_ != nullptr ? monitor_->getPidSectionCount(pid) : 0; }
    uint32_t pcrDiscontinuities(uint16_t pid) const
    {
        return pcrAnalyser_ != nullptr ? pcrAnalyser_->getIntervalErrors(pid) : 0;
    }

    // Scrambling of a PID that carries PSI/SI by what the kept tables say of it: 1 a PMT, 2 other
    // sections, 0 neither or clear.
    static int scrambledSections(const PidIdentity& identity, const PidStatsRecord& stats)
    {
        if (!stats.isScrambled())
            return 0;
        // PMT is tested first, so a PID that carries both a PMT and other sections gets the PMT
        // note and finding alone.
        if (identity.carriesPmt())
            return 1;
        return identity.carriesSi() ? 2 : 0;
    }

    // A PID that carried packets while no table read named it (a reserved PID needs none): never
    // named, carried only while no version named it, or carried on after the last version that
    // named it was replaced.
    static bool unreferenced(uint16_t pid, const PidIdentity& identity)
    {
        return !identity.referenced() && !isReservedPid(pid);
    }

    // The error test, rule by rule; the first that fires decides (and a null PID with
    // payload_unit_start_indicator set is a finding of its own). A stopped scan calls a PID
    // unreferenced in red only when the part read held every table that could name it.
    bool isErrorRow(const PidStatsRecord& stats, const PidIdentity& identity)
    {
        const uint16_t pid = stats.getPid();
        // A loss of sync can break the continuity count of a PID, so as many errors as sync losses
        // do not turn the row red. With 3 losses, 3 errors pass this test and 4 fail it; without a
        // monitor the loss count is 0 and one error is enough. The errors cell shows the count
        // either way.
        if (stats.getCcErrors() > 0 && stats.getCcErrors() > syncLosses_)
            return true;
        if (pid == kNullPid) {
            if (stats.getNullPusiCount() > 0) {
                finding("Transport.Error",
                        format("PID (0x1fff) NULL packets have payload start indicator %d times",
                               int(stats.getNullPusiCount())));
                return true;
            }
            if (stats.hasAdaptationField() || stats.isScrambled())
                return true;
        }
        // An unreferenced PID still gets its note when the coverage does not allow the claim; it
        // just does not make the row red.
        if (scrambledSections(identity, stats) != 0 ||
            (unreferenced(pid, identity) && coverage_->mayClaimUnreferenced()))
            return true;
        return droppedPes(pid) > 0 || pcrDiscontinuities(pid) > 0;
    }

    std::string notes(const PidStatsRecord& stats, const PidIdentity& identity)
    {
        const uint16_t pid = stats.getPid();
        std::string text;
        // Joins the notes with a bare comma, in the order of the tests below.
        auto note = [&text](const std::string& n) {
            if (!text.empty())
                text += ',';
            text += n;
        };
        if (pid == kMegaFramePid)
            note("Network Synchronisation");
        if (pid == kNullPid) {
            if (stats.getNullPusiCount() > 0)
                note("Unexpected Payload Present");
            if (stats.hasEmptyAdaptationFlags())
                note("Adapatation Fields Present");
            if (stats.isScrambled()) {
                note("TS scrambling illegal");
                finding("Transport.Scrambling", format("NULL PID (0x%04X) has TS level scrambling illegal", kNullPid));
            }
        }
        switch (scrambledSections(identity, stats)) {
        case 1:
            note("TS scrambling on PMT");
            finding("Transport.Scrambling", format("PID (0x%04X) carrying PMT has TS level scrambling illegal", pid));
            break;
        case 2:
            note("TS Scrambling illegal");
            finding("Transport.Scrambling",
                    format("PID (0x%04X) carrying SI sections has TS level scrambling illegal", pid));
            break;
        default:
            break;
        }
        // partReadText() words the note by how much was read, since a table in the unread part
        // might still name the PID.
        if (unreferenced(pid, identity))
            note(coverage_->partReadText("Not Referenced in SI"));
        if (const HiddenPidRecord* hidden = hiddenPids_ != nullptr ? hiddenPids_->findRecord(pid) : nullptr;
            hidden != nullptr && !hidden->notRead.empty())
            note("not read: " + hidden->notRead);
        if (stats.getDuplicates() > 0)
            note("Duplicate Packets");
        if (const uint32_t dropped = droppedPes(pid); dropped > 0)
            note(format("%d Dropped PES packets", int(dropped)));
        if (const uint32_t most = monitor_ != nullptr ? monitor_->getPidSectionMax(pid) : 0; most > 0)
            note(format("%d sections per TS packet", int(most)));
        if (const uint32_t jumps = pcrDiscontinuities(pid); jumps > 0)
            note(format("PCR Discontinuity %d times", int(jumps)));
        // Cuts at the cell's limit, so in a very long cell it is the last notes that are lost.
        return text.substr(0, kMaxTextChars);
    }

    void writePresent(const PidStatsRecord& stats)
    {
        // A row that cannot be opened ends the work on this PID before the error test and notes,
        // so its findings are not reported either.
        ListRow row(view());
        if (!row.isOpen())
            return;
        const uint16_t pid = stats.getPid();
        const PidIdentity identity = usage::whatIs(usage_, pid);
        row.cell(format("0x%04X", pid));
        row.cell(reference(pid, identity));
        // The packet count is turned into bytes here because deliveryText() works on bytes.
        row.cell(deliveryText(statistics_->getPackets(pid) * StreamClock::kPacketBytes, captureTicks_));
        row.cell(stats.getCcErrors() > 0 ? format("%d errors", int(stats.getCcErrors())) : std::string());
        if (isErrorRow(stats, identity))
            row.markError();
        if (stats.isScrambled())
            row.markScrambled();
        row.cell(notes(stats, identity));
        // Only rows the view accepted are counted, and update() relies on that count to decide on
        // the message row.
        if (row.add())
            ++rows_;
    }

    void writeAbsent(uint16_t pid, const PidStatsRecord& stats, const ScanCoverage* coverage)
    {
        ListRow row(view());
        if (!row.isOpen())
            return;
        // Supplies both the wording and the decision whether the absence is an error, from the
        // coverage as the input gave it, which may be null.
        const AbsentComment comment = absentPidComment(coverage, pid);
        row.cell(format("0x%04X", pid));
        row.cell(usage::whatIs(usage_, pid).label());
        // Zero bytes give "0.0" even when the capture's time is unknown.
        row.cell(deliveryText(0, captureTicks_));
        // Cells are filled in column order, so the empty errors cell has to be written to keep the
        // comment in the last column.
        row.cell("");
        if (comment.error)
            row.markError();
        if (stats.isScrambled())
            row.markScrambled();
        row.cell(comment.text);
        if (row.add())
            ++rows_;
    }

    // The five pointers up to the sink are borrowed, so the objects must outlive this report.
    HiddenPidRecords* hiddenPids_;
    TableRepetitionMonitor* monitor_;
    PcrAnalyser* pcrAnalyser_;
    const StreamClock* clock_;
    ViolationSink* sink_;
    const PidUsageMap* usage_ = nullptr;
    // What the scan covered (during update): an input read to its end when the input gives none.
    const ScanCoverage whole_;
    // Points to the input's coverage or to whole_, and is null between updates.
    const ScanCoverage* coverage_ = nullptr;
    const PidStatistics* statistics_ = nullptr;
    uint32_t rows_ = 0;
    uint32_t syncLosses_ = 0;
    std::optional<uint64_t> captureTicks_;  // the capture's time, when the stream gives it
};

} // namespace

bool isReservedPid(uint16_t pid)
{
    // PIDs have 13 bits, so in a stream the last test matches only 0x1FFF. A PID accepted here is
    // never called unreferenced: 0x0011 is exempt, 0x0017 is not.
    return pid <= 0x0004 || (pid >= 0x0010 && pid <= 0x0016) || (pid >= 0x001C && pid <= 0x001F) || pid >= 0x1FFF;
}

std::optional<std::string> knownPidName(const PidUsageMap* usage, uint16_t pid)
{
    return knownName(usage::whatIs(usage, pid), pid);
}

std::string deliveryText(uint64_t bytes, std::optional<uint64_t> captureTicks)
{
    // Keeps the division below from an unknown or zero time. Zero bytes pass, because their rate
    // is 0 without dividing.
    if (bytes != 0 && (!captureTicks || *captureTicks == 0))
        return "-";
    // Bits per millisecond are kilobits per second.
    const double kbps = bytes != 0 ? double(bytes) * 8 * double(StreamClock::kTicksPerMs) / double(*captureTicks) : 0;
    char text[32];
    if (kbps >= 1000)
        std::snprintf(text, sizeof text, "%.1f Mbps", kbps / 1000);
    else
        std::snprintf(text, sizeof text, "%.1f", kbps);
    return text;
}

std::unique_ptr<ListReport> newPidListReport(SIListView* view, HiddenPidRecords* hiddenPids,
                                             TableRepetitionMonitor* monitor, PcrAnalyser* pcrAnalyser,
                                             const StreamClock* clock, ViolationSink* sink)
{
    // Nothing is checked here; a null view shows only when update() returns -1.
    return std::make_unique<PidListReport>(view, hiddenPids, monitor, pcrAnalyser, clock, sink);
}

} // namespace orv
