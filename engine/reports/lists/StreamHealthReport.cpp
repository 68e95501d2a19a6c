#include "engine/reports/lists/StreamHealthReport.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/common/StreamClock.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/model/PidUsageCounts.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/lists/ListReportBase.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"

namespace orv {

namespace {

// Longest line and finding texts.
constexpr std::size_t kLineChars = 255;
constexpr std::size_t kFindingChars = 124;
constexpr uint32_t kPidCount = 8192;

template <class... Args>
std::string format(std::size_t maxChars, const char* pattern, Args... args)
{
    char text[kLineChars + 1];
    std::snprintf(text, maxChars + 1, pattern, args...);
    return text;
}

// One measurement: its short line (count 0), its long line and finding (count not 0).
struct Measurement {
    const char* shortText;
    const char* longText;   // null: the short text also when not 0
    const char* ruleId;     // null: no finding
    const char* finding;
};

// A table that was never seen replaces its measurement's line: the line is its name and the
// finding. It is an error only when the capture ran the table's period ("... for 10sec"); a
// shorter capture says how long the table was looked for, and one of unknown length that it was
// not seen, both as information.
struct MissingTable {
    const char* name;     // the line up to the finding: "NIT_actual_error: "
    const char* table;    // "NIT"
    const char* finding;  // up to the time: "no NIT sections found on expected pid for "
    const char* period;   // "10sec"; null: over its period the caller's measurement counts it
    uint64_t periodMs;
};

constexpr const char* kNoStream = "No transport stream found: never three packets in a row";

// The severity of a finding that is information, not a violation.
constexpr int32_t kInformation = 1;

// No lock: the reports run on one engine thread at a time (see ListReport).
class StreamHealthReport final : public ListReportBase {
public:
    StreamHealthReport(SIListView* view, ViolationSink* sink, PcrAnalyser* pcrAnalyser, TableRepetitionMonitor* monitor,
                       PidStatistics* pidStatistics, const StreamClock* clock)
        : ListReportBase(view, listcolumns::kStreamHealth),
          sink_(sink),
          pcr_(pcrAnalyser),
          monitor_(monitor),
          statistics_(pidStatistics),
          clock_(clock)
    {
    }

    int32_t update(const ListReportInput& input) override
    {
        if (view() == nullptr || monitor_ == nullptr)
            return 0;
        const ScanCoverage whole;
        coverage_ = input.coverage != nullptr ? input.coverage : &whole;
        writeLines(input);
        coverage_ = nullptr;
        return 0;
    }

private:
    void writeLines(const ListReportInput& input)
    {
        TableRepetitionMonitor& m = *monitor_;
        line(format(kLineChars, "Stream: %s\n", streamName().c_str()));
        // What the scan covered (the whole file, or the part read before the input was stopped) at
        // the stream's own time; unknown when the stream gives none.
        const std::optional<uint64_t> byteRate = clock_ != nullptr ? clock_->byteRate() : std::nullopt;
        const std::string bitRate = byteRate ? std::to_string(*byteRate * 8) : "-";
        line(format(kLineChars, "Bit Rate: %s bps\n", bitRate.c_str()));
        captureMs_ = clock_ != nullptr ? clock_->captureMs() : std::nullopt;
        const std::string duration =
            captureMs_ ? coverage_->partReadText(std::to_string(*captureMs_ / 1000) + " seconds") : "-";
        line(format(kLineChars, "Duration: %s\n", duration.c_str()));
        const bool found = m.isTransportStreamFound();
        if (found)
            line(format(kLineChars, "TS packet size: %d bytes\n", int(m.getPacketSize())));
        else
            line("TS packet size: -\n");
        const uint64_t withoutSync = m.getBytesWithoutSync();
        line(format(kLineChars, "%llu bytes without sync\n", static_cast<unsigned long long>(withoutSync)),
             withoutSync != 0);
        if (!found) {
            // Nothing to measure: every line below would be about a stream the file does not hold.
            finding("Transport.NoStream", kNoStream);
            line(std::string(kNoStream) + "\n", true);
            return;
        }
        line("");
        line("DVB Measurement guidelines (TR 101 290):");

        block("1st Priority:", "============");
        measure({"TS sync Loss: %d", nullptr, nullptr, nullptr}, m.getSyncLossCount());
        // A PAT that never came counts as one late PAT, once the capture ran the PAT's period.
        if (!missing(m.isPatMissing(), {"PAT_error: ", "PAT", "no PAT sections found on expected pid for ", nullptr,
                                        kPatPeriodMs}))
            measure({"PAT_error: %d", "PAT_error_2: %d times PAT sections did not occur within 0.5s", "PAT.Error",
                     "%d times PAT sections did not occur within 0.5s"},
                    m.patViolations());
        const uint32_t ccErrors = statistics_ != nullptr ? statistics_->getCcErrorsTotal() : 0;
        measure({"Continuity_count_error: %d",
                 "Continuity_count_error: %d times incorrect TS packet order or duplicates occur more than twice "
                 "(lost packets)",
                 "Transport.CCError",
                 "%d times incorrect TS packet order or duplicates occur more than twice (lost packets)"},
                ccErrors);
        if (ccErrors != 0)
            perPid("Transport.CCError", "PID (0x%04X) has stream continuity errors %d times",
                   [this](uint16_t pid) { return statistics_->getPidRecord(pid).getCcErrors(); });
        if (statistics_ != nullptr)
            perPid("Transport.Duplicate", "PID (0x%04X) has duplicate TS packets %d times",
                   [this](uint16_t pid) { return statistics_->getPidRecord(pid).getDuplicates(); });
        pmtErrors(m);
        pidsWithoutData(uint32_t(countPidsWithoutData(input.pidUsage, statistics_)),
                        uint32_t(countPidsWithoutData(input.pidUsage, statistics_, [this](uint16_t pid) {
                            return mayClaimPidMissing(coverage_, pid);
                        })));

        block("2nd Priority:", "============");
        const uint32_t transportErrors = m.getTransportErrorCount();
        measure({"Transport_error: %d",
                 "Transport_error: %d times transport_error_indicator in the TS-Header is set to 1",
                 "Transport.Error", "%d times Transport_error_indicator in the TS-Header is set to 1"},
                transportErrors);
        if (transportErrors != 0)
            perPid("Transport.Error", "PID 0x%04X Transport_error_indicator set in TS-Header %d times",
                   [&m](uint16_t pid) { return m.streamInfoPidValue(pid); });
        measure({"CRC_error: %d", "CRC_error: %d ", "Table.CRCError", "%d times CRC error occured in tables"},
                m.getCrcErrorCount());
        const uint32_t repetitionErrors = pcr_ != nullptr ? pcr_->getTotalRepetitionErrors() : 0;
        measure({"PCR_repetition_error: %d",
                 "PCR_repetition_error: %d times PCR interval more than 40 ms without discontinuity indicator",
                 "PCR.RepetitionError", "%d times PCR interval more than 40 ms without discontinuity indicator"},
                repetitionErrors);
        if (repetitionErrors != 0)
            perPid("PCR.RepetitionError", "PCR PID (0x%04X) has PCR repetition error (>40ms) %d times",
                   [this](uint16_t pid) { return pcr_->getRepetitionErrors(pid); });
        const uint32_t pcrErrors = pcr_ != nullptr ? pcr_->getTotalIntervalErrors() : 0;
        measure({"PCR_discontinuity_indicator_error: %d",
                 "PCR_discontinuity_indicator_error: %d times difference between consecutive PCRs exceed 100ms "
                 "without indicator",
                 "PCR.DiscontinuityError",
                 "%d times difference between consecutive PCRs exceed 100ms without indicator"},
                pcrErrors);
        if (pcrErrors != 0)
            perPid("PCR.DiscontinuityError", "PCR PID (0x%04X) has PCR Discontinuity error (>100ms) %d times",
                   [this](uint16_t pid) { return pcr_->getIntervalErrors(pid); });
        // The accuracy of the PCR values (jitter against a clock of the stream) is not measured:
        // a count of 0 would read as a measurement.
        line("PCR_accuracy_error: not measured");
        measure({"PTS_error: %d", "PTS_error: %d times PTS repetition period more than 700 ms", nullptr, nullptr},
                m.getPtsErrorCount());
        const uint32_t scrambledWithoutCat = m.isCatMissing();
        const std::string scrambled =
            format(kLineChars, "CAT_error: %d PIDS found with scrambling bits not 00, ", int(scrambledWithoutCat));
        if (!missing(scrambledWithoutCat != 0,
                     {scrambled.c_str(), "CAT", "no CAT sections found on expected pid for ", nullptr, kCatPeriodMs}))
            measure({"CAT_error: %d", "CAT_error: %d PIDS found with scrambling bits not 00 yet no CAT present",
                     "CAT.Error", "%d PIDS found with scrambling bits not 00 yet no CAT present"},
                    scrambledWithoutCat);

        block("3rd Priority:", "============");
        if (!missing(m.isNitMissing(), {"NIT_actual_error: ", "NIT", "no NIT sections found on expected pid for ",
                                        "10sec", kNitPeriodMs}))
            measure({"NIT_actual_error: %d", "NIT_actual_error: %d times NIT actual sections did not occur within 10s",
                     "NIT.Error", "%d times NIT actual sections did not occur within 10s"},
                    m.nitActualViolations());
        measure({"NIT_other_error: %d", "NIT_other_error: %d times NIT other sections did not occur within 10s",
                 nullptr, nullptr},
                m.nitOtherViolations());
        siRepetitionErrors(m);
        unreferencedPids(uint32_t(countUnreferencedPids(input.pidUsage, statistics_)));
        measure({"SDT_actual_error: %d", "SDT_actual_error: %d times SDT actual sections did not occur within 2s",
                 "SDT.Error", "%d times SDT actual sections did not occur within 2s"},
                m.sdtActualViolations());
        measure({"SDT_other_error: %d", "SDT_other_error: %d times SDT other sections did not occur within 10s",
                 nullptr, nullptr},
                m.sdtOtherViolations());
        if (!missing(m.isEitPfActualMissing(), {"EIT_actual_error: ", "EITpf",
                                                "no EITpf sections found on expected pid for ", "2sec",
                                                kEitPfActualPeriodMs}))
            measure({"EIT_actual_error: %d",
                     "EIT_actual_error: %d times EITpf actual sections did not occur within 2s", "EITpf.Error",
                     "%d times EITpf actual sections did not occur within 2s"},
                    m.eitPfActualViolations());
        measure({"EIT_other_error: %d", "EIT_other_error: %d times EIT other sections did not occur within 10s",
                 nullptr, nullptr},
                m.eitPfOtherViolations());
        measure({"EIT_PF_error: %d",
                 "EIT_PF_error: %d times EITpf sections did not have matching present/following event", nullptr,
                 nullptr},
                m.getEitPfErrorCount());
        if (!missing(m.isTdtMissing(), {"TDT_error: ", "TDT", "no TDT sections on expected pid for ", "30sec",
                                        kTdtPeriodMs}))
            measure({"TDT_error: %d", "TDT_error: %d times TDT sections did not occur within 30s", "TDT.Error",
                     "%d times TDT sections did not occur within 30s"},
                    m.tdtViolations());

        block("MPEG-2 Conformance Testing:", "===========================");
        measure({"PES_Packet_Partial_Delivery: %d",
                 "PES_Packet_Partial_Delivery: %d times PES packets partially delivered before next PES arrival "
                 "(lost packets)",
                 "PES.DroppedPackets",
                 "%d times PES packets partially delivered before next PES arrival (lost packets)"},
                m.getPidSectionTotal());
        measure({"Duplicated_TS_Packets: %d", "Duplicated_TS_Packets: %d times duplicated TS packets", nullptr, nullptr},
                statistics_ != nullptr ? statistics_->getDuplicatesTotal() : 0);
        // A damaged adaptation_field_length: the field was not read (no PCR, no flags taken from it).
        const uint32_t fieldErrors = statistics_ != nullptr ? statistics_->getAdaptationFieldErrorsTotal() : 0;
        measure({"Adaptation_field_length_error: %d",
                 "Adaptation_field_length_error: %d times adaptation field longer than the TS packet (not read)",
                 "Transport.AdaptationFieldError",
                 "%d times adaptation field longer than the TS packet (not read)"},
                fieldErrors);
        if (fieldErrors != 0)
            perPid("Transport.AdaptationFieldError",
                   "PID (0x%04X) has adaptation field longer than the TS packet %d times",
                   [this](uint16_t pid) { return statistics_->getPidRecord(pid).getAdaptationFieldErrors(); });
        measure({"PSI pointer_field error: %d",
                 "PSI pointer_field error: %d times PSI sections have pointer_field invalid (dropped sections)",
                 "Section.pointer_field", "%d times PSI sections have pointer_field invalid (dropped sections)"},
                m.getPointerFieldErrorCount());
    }

    // The PMTs' repetitions over their limit are counted over the PMTs the monitor timed: where
    // some had no room to be timed, the line and the finding say so, for a count of the PMTs timed
    // is no count of every PMT.
    void pmtErrors(TableRepetitionMonitor& m)
    {
        const std::string of = timedOnly(m, m.pmtsNotTimed(), "PMTs");
        const std::string shortText = "PMT_error: %d" + of;
        const std::string longText = "PMT_error: %d times PMT sections did not occur within 0.5s" + of;
        const std::string finding = "%d times PMT sections did not occur within 0.5s" + of;
        measure({shortText.c_str(), longText.c_str(), "PMT.Error", finding.c_str()}, m.pmtViolations());
    }

    // The same of every table's repetitions.
    void siRepetitionErrors(TableRepetitionMonitor& m)
    {
        const std::string of = timedOnly(m, m.tablesNotTimed(), "tables");
        const std::string shortText = "SI_repetition_error: %d" + of;
        const std::string longText =
            "SI_repetition_error: %d times Repetition rate of SI tables outside of DVB specified limits" + of;
        const std::string finding = "%d times Repetition rate of SI tables outside of specified DVB limits" + of;
        measure({shortText.c_str(), longText.c_str(), "SI.RepetitionError", finding.c_str()}, m.totalViolations());
    }

    // What a count of repetitions adds where some of what it counts had no room to be timed.
    static std::string timedOnly(const TableRepetitionMonitor& m, uint32_t notTimed, const char* what)
    {
        if (notTimed == 0)
            return {};
        return format(kLineChars, " of the %s timed (at most %zu PMTs and tables are timed)", what, m.itemBound());
    }

    void line(const std::string& text, bool flagged = false)
    {
        ListRow row(view());
        row.cell(text);
        if (flagged)
            row.markError();
        row.add();
    }

    void finding(const char* ruleId, const std::string& text, int32_t severity = 0)
    {
        if (sink_ != nullptr)
            sink_->report(ruleId, severity, "%s", text.c_str());
    }

    void block(const char* title, const char* underline)
    {
        line("");
        line(title);
        line(underline);
    }

    void measure(const Measurement& what, uint32_t count)
    {
        if (count == 0) {
            line(format(kLineChars, what.shortText, 0));
            return;
        }
        const std::string text = format(kLineChars, what.longText != nullptr ? what.longText : what.shortText,
                                        int(count));
        if (what.ruleId != nullptr)
            finding(what.ruleId, format(kFindingChars, what.finding, int(count)));
        line(text, true);
    }

    // Writes the missing-table line and its finding when the table never came; true then. A
    // capture that ran the table's period shows it missing: an error ("<table>.Error"), unless the
    // table has no line of its own for that (no period: false, the caller counts it); a stopped
    // scan's says it of the part read. A shorter capture was watched for its own length only, and
    // one of unknown length says it did not see the table: information ("<table>.ShortCapture",
    // "<table>.NotSeen"); in a stopped scan both speak of the part read.
    bool missing(bool isMissing, const MissingTable& what)
    {
        if (!isMissing)
            return false;
        const std::string table = what.table;
        std::string text;
        switch (coverage_->coverage(captureMs_, what.periodMs)) {
        case PeriodCoverage::Covered:
            if (what.period == nullptr)
                return false;
            text = std::string(what.finding) +
                   (coverage_->stopped() ? "the " + coverage_->stretchText(*captureMs_) : std::string(what.period));
            finding((table + ".Error").c_str(), format(kFindingChars, "%s", text.c_str()));
            line(what.name + text, true);
            return true;
        case PeriodCoverage::Short:
            text = std::string(what.finding) + "the " + coverage_->stretchText(*captureMs_);
            finding((table + ".ShortCapture").c_str(), format(kFindingChars, "%s", text.c_str()), kInformation);
            break;
        case PeriodCoverage::Unknown:
            text = table + " sections not seen " + coverage_->unknownLengthText();
            finding((table + ".NotSeen").c_str(), format(kFindingChars, "%s", text.c_str()), kInformation);
            break;
        }
        line(what.name + text);
        return true;
    }

    // Referenced PIDs without a packet are an error ("PID.Error") once the capture ran the period
    // that shows it; a stopped scan's are the `missing` ones, whose period the part read ran after
    // a table first named them (the PID list's "not transmitted" rows), said of the part read. A
    // shorter capture, or one of unknown length, says what it held, as information
    // ("PID.ShortCapture", "PID.NotSeen"), of the part read in a stopped scan.
    void pidsWithoutData(uint32_t count, uint32_t missing)
    {
        const char* claim = "%d PIDs occur without a data stream (e.g. multiplexing error)";
        const PeriodCoverage coverage = coverage_->coverage(captureMs_, kPidPeriodMs);
        if (count == 0 || (!coverage_->stopped() && coverage == PeriodCoverage::Covered) ||
            (coverage_->stopped() && missing != 0)) {
            const std::string finding = coverage_->claimText(claim);
            const std::string longText = "PID_error: " + finding;
            measure({"PID_error: %d", longText.c_str(), "PID.Error", finding.c_str()},
                    coverage_->stopped() ? missing : count);
            return;
        }
        // Shorter than the period, or (stopped) the PIDs named too late in it: those are said of the
        // stretch since their naming, not of the whole part read, which ran the period.
        const bool shortCapture = captureMs_.has_value();
        std::string where;
        if (coverage_->stopped() && coverage == PeriodCoverage::Covered)
            where = format(kLineChars, ", each named by a table less than %d s before the scan was stopped",
                           int(kPidPeriodMs / 1000));
        else
            where = shortCapture ? " in the " + coverage_->stretchText(*captureMs_)
                                 : " " + std::string(coverage_->unknownLengthText());
        const std::string text =
            format(kLineChars, "%d PIDs occur without a data stream%s", int(count), where.c_str());
        finding(shortCapture ? "PID.ShortCapture" : "PID.NotSeen", format(kFindingChars, "%s", text.c_str()),
                kInformation);
        line("PID_error: " + text);
    }

    // PIDs that carried packets and that no table read names: in a stopped scan, those of the SI
    // read, an error only when the part read held every table that could name them.
    void unreferencedPids(uint32_t count)
    {
        const std::string claim = coverage_->partReadText("Unreferenced_PID: %d PIDs not referenced by PMT or CAT");
        if (count == 0 || coverage_->mayClaimUnreferenced()) {
            measure({"Unreferenced_PID: %d", claim.c_str(), nullptr, nullptr}, count);
            return;
        }
        line(format(kLineChars, claim.c_str(), int(count)));
    }

    // One finding per PID, ascending, whose count is above 0.
    template <class Count>
    void perPid(const char* ruleId, const char* pattern, Count count)
    {
        for (uint32_t pid = 0; pid < kPidCount; ++pid)
            if (const uint32_t n = count(uint16_t(pid)); n > 0)
                finding(ruleId, format(kFindingChars, pattern, int(pid), int(n)));
    }

    ViolationSink* sink_;
    // The length of the capture (the part read, in a stopped scan) in milliseconds, when the
    // stream's rate gives it.
    std::optional<uint64_t> captureMs_;
    const ScanCoverage* coverage_ = nullptr;  // during update
    PcrAnalyser* pcr_;
    TableRepetitionMonitor* monitor_;
    PidStatistics* statistics_;
    const StreamClock* clock_;
};

} // namespace

std::unique_ptr<ListReport> newStreamHealthReport(SIListView* view, ViolationSink* sink, PcrAnalyser* pcrAnalyser,
                                                  TableRepetitionMonitor* monitor, PidStatistics* pidStatistics,
                                                  const StreamClock* clock)
{
    return std::make_unique<StreamHealthReport>(view, sink, pcrAnalyser, monitor, pidStatistics, clock);
}

} // namespace orv
