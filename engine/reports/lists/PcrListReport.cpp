#include "engine/reports/lists/PcrListReport.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/common/StreamClock.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/reports/lists/HistogramRenderer.h"
#include "engine/reports/lists/ListReportBase.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/PidUsageLookup.h"

namespace orv {

namespace {

constexpr uint16_t kNullPid = 0x1FFF;
// Programs listed per shared PCR PID.
constexpr std::size_t kMaxSharingPrograms = 64;
// Clocks named in the row of clocks that disagree; the others are counted.
constexpr std::size_t kMaxListedClocks = 8;
// Programs named in the wording of one clock; past them the first three, and how many more.
constexpr std::size_t kMaxClockPrograms = 4;

template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

HistogramFigures figuresOf(const PcrHistogram& histogram)
{
    HistogramFigures figures;
    figures.legendMin = histogram.getMin();
    figures.legendMax = histogram.getMax();
    figures.largestFrequency = histogram.getMaxCount();
    figures.rangeMin = histogram.getLower();
    figures.rangeMax = histogram.getUpper();
    figures.intervalWidth = histogram.getBinWidth();
    figures.intervalCount = histogram.getBinCount();
    for (int i = 0; i < histogram.getBinCount(); ++i)
        figures.frequencies.push_back(histogram.getBin(i));
    return figures;
}

// "40ms", or "20-40ms" from the shortest and the longest interval.
std::string intervalText(const PcrSummary& summary)
{
    return summary.minIntervalMs == summary.maxIntervalMs
               ? format("%dms", int(summary.minIntervalMs))
               : format("%d-%dms", int(summary.minIntervalMs), int(summary.maxIntervalMs));
}

// The PCR errors of a PID, the first kind that it has: intervals over 100 ms without indicator,
// then intervals over 40 ms; 0 for neither.
uint32_t pcrErrors(const PcrSummary& summary)
{
    return summary.intervalErrors != 0 ? summary.intervalErrors : summary.repetitionErrors;
}

// PCRs of which no step to the next is one a clock makes (one tick over a packet, repeats, jumps):
// they give no interval of a clock, and the stream clock times nothing by them.
bool cannotBeTimed(const PcrSummary& summary)
{
    return summary.pcrCount > 1 && summary.soundSteps == 0;
}

constexpr const char* kCannotBeTimed = "PCRs cannot be timed: no step from one to the next is a clock's";

// Whether the PCRs gave an interval of a clock: not when they cannot be timed, nor when every step
// between them jumped (a stray value after each sound PCR) or there was a single PCR. Without one,
// no interval is shown ("-") and no chart drawn: "0ms" and empty bars would read as measured.
bool hasIntervals(const PcrSummary& summary)
{
    return !cannotBeTimed(summary) && summary.maxIntervalMs > 0;
}

// The interval cell: "40ms", "20-40ms", or "-" without an interval.
std::string intervalCell(const PcrSummary& summary)
{
    return hasIntervals(summary) ? intervalText(summary) : std::string("-");
}

// The PCR_error cell: the count of pcrErrors, empty when there are none.
std::string errorText(const PcrSummary& summary)
{
    return pcrErrors(summary) != 0 ? format("%d", int(pcrErrors(summary))) : std::string();
}

// " in the 1.3 s of the capture", or " in the capture" when its length is unknown; of the part
// read in a stopped scan (" in the 1.3 s read before the scan was stopped").
std::string inTheCapture(const ScanCoverage& coverage, std::optional<uint64_t> ms, std::string_view after = {})
{
    if (ms)
        return " in the " + coverage.stretchText(*ms, after);
    if (!coverage.stopped())
        return std::string(" in the capture") + (after.empty() ? "" : " ") + std::string(after);
    return std::string(" ") + (after.empty() ? "" : std::string(after) + " ") + coverage.wholeReadText();
}

// No lock: the reports run on one engine thread at a time (see ListReport).
class PcrListReport final : public ListReportBase {
public:
    PcrListReport(SIListView* pcrView, SIHistogramView* histogramView, PcrAnalyser* pcrAnalyser,
                  TableRepetitionMonitor* monitor, const StreamClock* clock)
        : ListReportBase(pcrView, listcolumns::kPcr),
          renderer_(histogramView),
          pcrAnalyser_(pcrAnalyser),
          monitor_(monitor),
          clock_(clock)
    {
    }

    int32_t update(const ListReportInput& input) override
    {
        if (view() == nullptr)
            return -1;
        usage_ = input.pidUsage;
        coverage_ = input.coverage != nullptr ? input.coverage : &whole_;
        handled_ = 0;
        summaries_.clear();
        if (pcrAnalyser_ != nullptr) {
            const int count = pcrAnalyser_->collect();
            for (int i = 0; i < count; ++i)
                if (const PcrSummary* summary = pcrAnalyser_->getRecord(i))
                    summaries_.push_back(summary);
        }
        for (const PcrSummary* summary : summaries_)
            handle(*summary);
        // Declared PCR PIDs too short of PCRs for the figures above: what the capture showed of
        // them.
        std::vector<std::pair<uint16_t, std::optional<PcrSummary>>> declared;
        bool anyPcr = !summaries_.empty();
        for (const uint16_t pid : usage::pids(usage_)) {
            if (pcrPrograms(pid).empty() || (pcrAnalyser_ != nullptr && pcrAnalyser_->hasPcrs(pid)))
                continue;
            declared.emplace_back(pid, pcrAnalyser_ != nullptr ? pcrAnalyser_->summarize(pid) : std::nullopt);
            anyPcr = anyPcr || declared.back().second.has_value();
        }
        for (const auto& [pid, few] : declared) {
            if (few)
                writeFewPcrsRow(pcrLabelOf(pid), *few, "");
            else
                writeNoPcrRow(pid, anyPcr);
        }
        writeTimingSourceRow();
        writeClockDisagreementRow();
        if (handled_ == 0)
            writeNoTimingSourceRow();
        usage_ = nullptr;
        summaries_.clear();
        return -1;
    }

private:
    // What the PMTs list of the PID: a PID is the PCR PID of the programs whose PMTs name it so,
    // whatever else it carries (a PMT, another program's stream), so the PCR rows read what the
    // PMTs list and never a table record of the same PID.
    std::vector<uint16_t> pcrPrograms(uint16_t pid) const { return usage::whatIs(usage_, pid).pcrPrograms(); }
    bool listedByPrograms(uint16_t pid) const { return usage::whatIs(usage_, pid).listedByPrograms(); }
    // The PID's packets came only while no version named it (before the version that names it at
    // the end, say): its PCRs are no program's, whatever the kept PMTs say of it.
    bool carriedUnnamed(uint16_t pid) const { return usage::whatIs(usage_, pid).carriedUnnamed; }
    // The kept PMTs list the PID, and it was named while its PCRs came: a program's.
    bool heldByPrograms(uint16_t pid) const { return listedByPrograms(pid) && !carriedUnnamed(pid); }
    // Its PCRs are a program's clock: a PID an earlier PMT version named its PCR PID, while its
    // PCRs came, is that program's; one the kept PMTs name so is theirs unless its PCRs came only
    // while no version did.
    bool programsClock(uint16_t pid) const
    {
        return (!pcrPrograms(pid).empty() && !carriedUnnamed(pid)) || earlierPcrProgramOf(pid) != 0;
    }

    // The program a PID carrying PCRs belongs to: the first whose PMT names it its PCR PID, else
    // the first that lists it (0 for none).
    uint16_t programOf(uint16_t pid) const
    {
        const PidIdentity identity = usage::whatIs(usage_, pid);
        const std::vector<uint16_t> pcr = identity.pcrPrograms();
        return !pcr.empty() ? pcr.front() : identity.firstProgram();
    }

    // The program whose earlier PMT version named the PID its PCR PID while its PCRs came (no kept
    // PMT names it any more); 0 for none.
    uint16_t earlierPcrProgramOf(uint16_t pid) const
    {
        const PidIdentity identity = usage::whatIs(usage_, pid);
        return identity.naming == PidIdentity::Naming::Earlier && !identity.carriedUnnamed
                   ? identity.earlier->pcrProgram
                   : 0;
    }

    // PCR PIDs of this update that the kept PMTs give the program of pid.
    int pcrPidsOfProgram(uint16_t pid) const
    {
        if (!heldByPrograms(pid))
            return 0;
        const uint16_t program = programOf(pid);
        int count = 0;
        for (const PcrSummary* summary : summaries_)
            if (heldByPrograms(summary->pid) && programOf(summary->pid) == program)
                ++count;
        return count;
    }

    void handle(const PcrSummary& summary)
    {
        ++handled_;
        const std::vector<uint16_t> programs = pcrPrograms(summary.pid);
        std::unique_ptr<PcrHistogram> histogram =
            pcrAnalyser_ != nullptr ? pcrAnalyser_->getIntervalHistogram(summary.pid) : nullptr;
        if (programs.size() > 1) {
            // The PCR PID of several programs: one row and one chart per program, from the same
            // measurements; past those listed, a row that counts the others.
            const std::size_t listed = std::min(programs.size(), kMaxSharingPrograms);
            for (std::size_t i = 0; i < listed; ++i) {
                const uint32_t key = keyOf(summary, programs[i]);
                writeRow(summary, format("Program %d shared PCR PID", programs[i]), key);
                draw(histogram.get(), summary, programs[i], key);
            }
            writeSharingLeftOutRow(summary.pid, programs.size() - listed);
            return;
        }
        if (!histogram)
            return;
        const uint16_t program =
            heldByPrograms(summary.pid) ? programOf(summary.pid) : earlierPcrProgramOf(summary.pid);
        const uint32_t key = keyOf(summary, program);
        writeRow(summary, labelOf(summary.pid), key);
        draw(histogram.get(), summary, program, key);
    }

    // The key of a PID's row for a program: that of its chart, or, where no chart is drawn (no
    // interval), the reason.
    static uint32_t keyOf(const PcrSummary& summary, uint16_t program)
    {
        return hasIntervals(summary) ? pcrRowKey(program, summary.pid)
                                     : pcrRowKey(PcrRowReason::CannotBeTimed, summary.pid);
    }

    // No chart without an interval (hasIntervals): for PCRs that cannot be timed their spacing is
    // no interval of a clock, and bars drawn from it (all at 0 ms for PCRs a tick apart) would read
    // as timed ones.
    void draw(const PcrHistogram* histogram, const PcrSummary& summary, uint16_t program, uint32_t key) const
    {
        if (hasIntervals(summary))
            draw(histogram, program, key);
    }

    // The Program cell of a declared PCR PID: its use by the programs whose PMTs name it their
    // PCR PID ("Program 3 PCR PID", "Program 1 MPEG-2 Video Stream"), not what else it carries.
    std::string pcrLabelOf(uint16_t pid) const { return usage::whatIs(usage_, pid).pcrLabel(); }

    // The Program cell of a PID's own row: its PCR use, else what the PMTs list of it, else what
    // the tables call it (the tables it carries, or what an earlier version named it), else the
    // PID.
    std::string labelOf(uint16_t pid) const
    {
        const PidIdentity identity = usage::whatIs(usage_, pid);
        for (std::string label : {identity.pcrLabel(), identity.programLabel(), identity.label()})
            if (!label.empty())
                return label;
        return format("PID 0x%x", pid);
    }

    // The programs sharing a PCR PID that have no row of their own, in one counted row (their
    // figures are those of the rows above).
    void writeSharingLeftOutRow(uint16_t pid, std::size_t programs) const
    {
        if (programs == 0)
            return;
        ListRow row(view());
        row.cell(format("and %zu more programs sharing this PCR PID, not listed", programs));
        row.cell(format("0x%04X", pid)).cell("-").cell("-").cell("-").cell("");
        row.setKey(pcrRowKey(PcrRowReason::SharedAbove, pid));
        row.add();
    }

    void draw(const PcrHistogram* histogram, uint16_t program, uint32_t key) const
    {
        if (histogram == nullptr)
            return;
        const std::string title = format("PCR Interval Histogram Program %d", program);
        renderer_.renderHistogram(title.c_str(), "ms", key, figuresOf(*histogram));
    }

    // A PCR PID that carried PCRs, but fewer than the figures are drawn from: how many, in how long
    // a capture. A timing source all the same; an error row only for PCR errors measured between
    // them.
    void writeFewPcrsRow(const std::string& program, const PcrSummary& summary, const char* note)
    {
        ++handled_;
        const std::optional<uint64_t> captureMs = clock_ != nullptr ? clock_->captureMs() : std::nullopt;
        ListRow row(view());
        row.cell(program).cell(format("0x%04X", summary.pid)).cell(format("%d", int(summary.pcrCount)));
        row.cell(intervalCell(summary)).cell(errorText(summary));
        row.cell(format("%d PCR%s sent", int(summary.pcrCount), summary.pcrCount == 1 ? "" : "s") +
                 inTheCapture(*coverage_, captureMs) + note);
        if (pcrErrors(summary) != 0)
            row.markError();
        row.setKey(pcrRowKey(PcrRowReason::TooFewPcrs, summary.pid, uint16_t(summary.pcrCount)));
        row.add();
    }

    // A capture without a PCR of any PID the list could show.
    void writeNoTimingSourceRow() const
    {
        ListRow row(view());
        row.cell(noneFoundText(coverage_, "No Timing Source Found"));
        for (int i = 0; i < 5; ++i)
            row.cell("-");
        row.setKey(pcrRowKey(PcrRowReason::NoPcrs, 0));
        row.add();
    }

    // The PID the stream clock times the capture by, when no row above is its own: one no PMT
    // names as PCR PID, with 1 to 5 PCRs. The list then says what the timing source is rather than
    // that there is none.
    void writeTimingSourceRow()
    {
        const std::optional<uint16_t> pid = clock_ != nullptr ? clock_->referencePid() : std::nullopt;
        if (!pid || pcrAnalyser_ == nullptr || pcrAnalyser_->hasPcrs(*pid))
            return;
        if (!pcrPrograms(*pid).empty())
            return;
        if (const std::optional<PcrSummary> few = pcrAnalyser_->summarize(*pid))
            writeFewPcrsRow(labelOf(*pid), *few,
                            coverage_->stopped() ? ", no Program Association, timing source of the part read"
                                                 : ", no Program Association, timing source of the capture");
    }

    // Named PCR PIDs whose clocks disagree with the one that times the stream (whether the vote
    // outvoted them, two disagreed with no third to decide, or their PMTs came after the clock
    // chose): one red row that says which programs' clocks those are, the rate each gives the
    // stream, which times it, and whether the named clocks outvote that one (it was chosen before
    // their PMTs came).
    void writeClockDisagreementRow() const
    {
        if (clock_ == nullptr)
            return;
        const std::optional<uint16_t> timing = clock_->referencePid();
        const NamedClocks named = clock_->namedClocks();
        std::vector<NamedClock> disagreeing;
        // A PID whose PCRs are no program's (they came only while no version named it) is no
        // program's clock that disagrees, whatever names it at the end.
        for (const NamedClock& clock : named.clocks)
            if (!clock.agrees && programsClock(clock.pid))
                disagreeing.push_back(clock);
        if (!timing || disagreeing.empty())
            return;
        std::string pids;
        std::string clocks;
        const std::size_t listed = std::min(disagreeing.size(), kMaxListedClocks);
        for (std::size_t i = 0; i < listed; ++i) {
            pids += (i == 0 ? "" : ",") + format("0x%04X", disagreeing[i].pid);
            clocks += (i == 0 ? "" : i + 1 == listed && listed == disagreeing.size() ? " and " : ", ") +
                      clockText(disagreeing[i].pid, disagreeing[i].bytesPerSecond);
        }
        if (listed < disagreeing.size())
            clocks += format(" and %zu more", disagreeing.size() - listed);
        ListRow row(view());
        row.cell("PCR clocks disagree").cell(pids).cell("-").cell("-").cell("-");
        row.cell(clocks + (disagreeing.size() == 1 ? " disagrees" : " disagree") + " with " +
                 clockText(*timing, clock_->byteRate()) + ", which times the stream" +
                 (named.timingOutvoted ? " and is outvoted" : ""));
        row.markError();
        row.setKey(pcrRowKey(PcrRowReason::ComparesClocks, 0));
        row.add();
    }

    // The programs whose clock a PID's is: those whose kept PMTs name it their PCR PID, else the one
    // whose earlier PMT version did while its PCRs came; none for a PID no program names.
    std::vector<uint16_t> clockPrograms(uint16_t pid) const
    {
        std::vector<uint16_t> programs = pcrPrograms(pid);
        if (const uint16_t earlier = earlierPcrProgramOf(pid); programs.empty() && earlier != 0)
            programs.push_back(earlier);
        return programs;
    }

    // A clock in one wording wherever it stands in the sentence and whoever names it: its programs,
    // the PID and the bit rate its clock gives the stream. "Program 2's clock (PCR PID 0x0101:
    // 1504000 bps)"; a PID several programs share names them as the rows of each do, a few, then
    // how many more ("Programs 1, 2 and 3's clock (...)", "Programs 1, 2, 3 and 2 more programs'
    // clock (...)"); a PID no program names, "PID 0x01F8's clock (no program's PCR PID: ...)".
    std::string clockText(uint16_t pid, std::optional<uint64_t> bytesPerSecond) const
    {
        const std::vector<uint16_t> programs = clockPrograms(pid);
        const std::string rate = bytesPerSecond ? std::to_string(*bytesPerSecond * 8) + " bps" : std::string("no rate");
        if (programs.empty())
            return format("PID 0x%04X's clock (no program's PCR PID: ", pid) + rate + ")";
        std::string owners = format(programs.size() == 1 ? "Program %d" : "Programs %d", programs.front());
        const std::size_t named = programs.size() <= kMaxClockPrograms ? programs.size() : kMaxClockPrograms - 1;
        for (std::size_t i = 1; i < named; ++i)
            owners += (i + 1 == programs.size() ? " and " : ", ") + std::to_string(programs[i]);
        if (named < programs.size())
            owners += format(" and %zu more programs", programs.size() - named);
        // "2 more programs' clock", else "Programs 1, 2 and 3's clock": theirs together.
        const bool endsInPrograms = owners.back() == 's';
        return owners + (endsInPrograms ? "' clock" : "'s clock") + format(" (PCR PID 0x%04X: ", pid) + rate + ")";
    }

    // A declared PCR PID that carried no PCR: not sent, once the capture went on for the PCR period
    // after a PMT named it; else what the capture held. Without a length (no two PCRs of one PID to
    // time the stream by), a capture that carried PCRs on other PIDs is shorter than the period
    // they repeat in, so only a capture with no PCR at all still calls the PID not sent. A stopped
    // scan calls it not sent only when the part read ran the period: the rest of the file may
    // carry its PCRs.
    void writeNoPcrRow(uint16_t pid, bool captureHasPcrs)
    {
        const std::optional<uint64_t> namedAt = monitor_ != nullptr ? monitor_->getPcrPidNamedAt(pid) : std::nullopt;
        const std::optional<uint64_t> watched = clock_ != nullptr ? clock_->msSince(namedAt.value_or(0)) : std::nullopt;
        ListRow row(view());
        row.cell(pcrLabelOf(pid)).cell(format("0x%04X", pid)).cell("-").cell("-").cell("-");
        const bool notSent = coverage_->stopped() ? coverage_->mayClaimMissing(watched, kPcrPeriodMs)
                                                  : (watched ? *watched >= kPcrPeriodMs : !captureHasPcrs);
        const std::string where = inTheCapture(*coverage_, watched, namedAt ? "after its PMT" : "");
        if (notSent) {
            // A stopped scan's claim is of the part read.
            row.cell(std::string("PCRs not sent") + (coverage_->stopped() ? where : std::string())).markError();
        } else {
            row.cell("No PCR sent" + where);
        }
        row.setKey(pcrRowKey(PcrRowReason::NoPcrs, pid));
        row.add();
    }

    // The comment of a row; error is set for every comment but the two of a sound stream.
    std::string comment(const PcrSummary& summary, bool& error) const
    {
        error = true;
        if (summary.pid == kNullPid)
            return "Illegal PCRs in Null Packets";
        if (!programsClock(summary.pid))
            return "Unexpected PCR no Program Association";
        if (const int pids = pcrPidsOfProgram(summary.pid); pids > 1)
            return format("Program has %d PCR PIDs transmitted", pids);
        // Before the errors of its intervals: none of them is an interval of a clock.
        if (cannotBeTimed(summary))
            return kCannotBeTimed;
        // PCR errors come before regularity: a PID whose every PCR comes late is regular.
        if (summary.intervalErrors != 0)
            return "Discontinunity without indicator";
        if (summary.repetitionErrors != 0)
            return "PCR repetition error (>40ms)";
        if (summary.percentNearMode == 100 && summary.deviationMs <= 0.1) {
            error = false;
            return "Test Stream Accurate";
        }
        error = false;
        return "Normal Broadcast";
    }

    void writeRow(const PcrSummary& summary, const std::string& program, uint32_t key) const
    {
        ListRow row(view());
        row.cell(program);
        row.cell(format("0x%04X", summary.pid));
        row.cell(format("%d", int(summary.pcrCount)));
        row.cell(intervalCell(summary));
        row.cell(errorText(summary));
        bool error = false;
        row.cell(comment(summary, error));
        if (error)
            row.markError();
        row.setKey(key);
        row.add();
    }

    // What the scan read: the input read to its end unless the caller says otherwise.
    const ScanCoverage whole_;
    const ScanCoverage* coverage_ = &whole_;
    HistogramRenderer renderer_;
    PcrAnalyser* pcrAnalyser_;
    TableRepetitionMonitor* monitor_;
    const StreamClock* clock_;
    const PidUsageMap* usage_ = nullptr;
    uint32_t handled_ = 0;
    std::vector<const PcrSummary*> summaries_;
};

} // namespace

std::unique_ptr<ListReport> newPcrListReport(SIListView* pcrView, SIHistogramView* histogramView,
                                             PcrAnalyser* pcrAnalyser, TableRepetitionMonitor* monitor,
                                             const StreamClock* clock)
{
    return std::make_unique<PcrListReport>(pcrView, histogramView, pcrAnalyser, monitor, clock);
}

} // namespace orv
