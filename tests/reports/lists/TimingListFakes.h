/*
 * Lets a list report run against inputs that a test controls completely. The test fills public
 * fields, the report reads them through the virtual methods, and the findings it raises end up as
 * plain strings that can be compared. Calls that would feed data in, such as packets, sections and
 * counting, change nothing, so a field keeps what the test put there. The analyser's totals are
 * summed from its per-PID maps, but the monitor's totals are separate fields, so a test that needs
 * both must set both. Lookups of records return pointers into the fakes' own containers.
 */
#pragma once

// Stand-ins for the sources of the transport-level lists: a PCR analyser and a repetition monitor
// whose answers a test sets, a violation sink that keeps every finding, and a PID usage map built
// from a short description of each record.

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/common/StreamClock.h"
#include "engine/core/streams/HiddenPidRecords.h"
#include "engine/model/store/SIModel.h"
#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/model/violations/ViolationSink.h"
#include "support/ClockFeed.h"

namespace orv::test {

// Every finding as "<rule id>|<severity>|<text>".
class RecordingSink final : public ViolationSink {
public:
    RecordingSink() : ViolationSink(nullptr, nullptr) {}
    // Formats like printf and appends the result, so findings keep the order in which they were
    // reported and repeats stay visible. Text beyond 1023 characters is cut by vsnprintf. The
    // arguments are read once here; ending the va_list stays with the caller.
    void vreport(const char* ruleId, int32_t severity, const char* format, va_list args) override
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        findings.push_back(std::string(ruleId) + "|" + std::to_string(severity) + "|" + text);
    }
    std::vector<std::string> findings;
};

// A fake's count per PID: the PID's entry, 0 without one; and the sum of all entries.
inline uint32_t countOf(const std::map<uint16_t, uint32_t>& counts, uint16_t pid)
{
    // Looks up with find because operator[] does not work on a const map; asking for a PID
    // therefore never adds an entry that sumOf would walk over.
    const auto found = counts.find(pid);
    return found != counts.end() ? found->second : 0;
}
inline uint32_t sumOf(const std::map<uint16_t, uint32_t>& counts)
{
    // The sum is 32 bits wide and wraps if the entries together exceed that.
    uint32_t sum = 0;
    for (const auto& [pid, n] : counts)
        sum += n;
    return sum;
}

// Each query is answered from its own field and nothing ties the fields together: a PID placed in
// summaries does not count as having PCRs until the test also puts it in withPcrs.
class FakePcrAnalyser final : public PcrAnalyser {
public:
    std::vector<PcrSummary> summaries;
    std::map<uint16_t, std::vector<uint32_t>> intervals;  // a PID's histogram is made from these
    std::set<uint16_t> withPcrs;
    std::map<uint16_t, uint32_t> intervalErrors;
    // Goes up only when a histogram was really built; a request for a PID without intervals leaves
    // it alone.
    int histogramsMade = 0;

    int reset() override { return 0; }
    int beginDump(const char*) override { return 0; }
    int endDump() override { return 0; }
    int onPacket(uint64_t, uint16_t, const uint8_t*, uint32_t) override { return -1; }
    bool hasPcrs(uint16_t pid) override { return withPcrs.count(pid) != 0; }
    std::unique_ptr<PcrHistogram> getIntervalHistogram(uint16_t pid) override
    {
        const auto found = intervals.find(pid);
        // Only a missing entry gives null. A PID with an entry but an empty vector goes on and is
        // counted as a histogram made.
        if (found == intervals.end())
            return nullptr;
        // The statistics are built anew on each call, so asking twice gives two separate
        // histograms of the same values, each owned by the caller.
        PcrStatistics statistics;
        for (uint32_t v : found->second)
            statistics.add(v);
        ++histogramsMade;
        return statistics.makeHistogram();
    }
    // The return value is the bound for getRecord: with two summaries it is 2, and indexes 0 and 1
    // are valid.
    int collect() override { return int(summaries.size()); }
    const PcrSummary* getRecord(int index) override
    {
        // Indexes outside the vector, negative ones included, give null. The pointer refers to the
        // element itself and goes stale if the test changes summaries.
        return index >= 0 && size_t(index) < summaries.size() ? &summaries[size_t(index)] : nullptr;
    }
    uint32_t getTotalIntervalErrors() override { return sumOf(intervalErrors); }
    uint32_t getIntervalErrors(uint16_t pid) override { return countOf(intervalErrors, pid); }
    // The PIDs with 1 to 5 PCRs (those with more are in summaries).
    std::map<uint16_t, PcrSummary> few;
    std::map<uint16_t, uint32_t> repetitionErrors;
    // Searches few first, so a PID present in both places is answered from few. The caller gets a
    // copy, which later changes to the fields do not touch.
    std::optional<PcrSummary> summarize(uint16_t pid) override
    {
        const auto found = few.find(pid);
        if (found != few.end())
            return found->second;
        for (const PcrSummary& s : summaries)
            if (s.pid == pid)
                return s;
        return std::nullopt;
    }
    uint32_t getTotalRepetitionErrors() override { return sumOf(repetitionErrors); }
    uint32_t getRepetitionErrors(uint16_t pid) override { return countOf(repetitionErrors, pid); }
};

// A repetition monitor whose every answer is a field.
class FakeRepetitionMonitor final : public TableRepetitionMonitor {
public:
    std::vector<RepetitionSnapshotRecord> records;
    int snapshots = 0;
    uint8_t packetSize = 188;
    // Totals that stand apart from the per-PID maps below. Filling crcErrorsOf alone leaves
    // crcErrors at 0, so a test sets the two to match, for example 4 for entries of 1, 2 and 1.
    uint32_t syncLoss = 0, transportErrors = 0, pointerFieldErrors = 0, crcErrors = 0, ptsErrors = 0,
             eitPfErrors = 0, partialTotal = 0, pat = 0, pmt = 0, nitActual = 0, nitOther = 0, sdtActual = 0,
             sdtOther = 0, eitPfActual = 0, eitPfOther = 0, total = 0, tdt = 0, catMissing = 0;
    bool nitMissing = false, eitPfActualMissing = false, tdtMissing = false;
    uint64_t bytesWithoutSync = 0;
    bool streamFound = true;
    // Read through countOf, so a PID without an entry reports 0. They answer streamInfoPidValue,
    // getPidSectionCount, getPidSectionMax and getPidCrcErrorCount, in that order.
    std::map<uint16_t, uint32_t> transportErrorsOf, partialOf, sectionsPerPacketOf, crcErrorsOf;

    void setStreamClock(const StreamClock*) override {}
    void reset() override {}
    int onSection(uint16_t, uint64_t, uint32_t, const uint8_t*, uint32_t, uint8_t) override { return 0; }
    void onProgramsListed(std::span<const ListedProgram>) override {}
    void endInput() override {}
    RepetitionLeftOut leftOut;
    RepetitionLeftOut getSnapshotLeftOut() override { return leftOut; }
    // Counts the call and returns the number of records, but copies nothing: getSnapshotRecord
    // reads the live vector, so records must stay unchanged until the report has finished its
    // rows.
    int takeSnapshot() override
    {
        ++snapshots;
        return int(records.size());
    }
    const RepetitionSnapshotRecord* getSnapshotRecord(int i) override
    {
        return i >= 0 && size_t(i) < records.size() ? &records[size_t(i)] : nullptr;
    }
    void setPacketSize(uint8_t) override {}
    void countSyncLoss() override {}
    void countBytesWithoutSync(uint64_t) override {}
    void markTransportStreamFound() override {}
    void markInputStopped() override {}
    void countPidSection(uint16_t) override {}
    void updatePidMax(uint16_t, uint16_t) override {}
    void countPointerFieldError() override {}
    void countPtsError() override {}
    void countEitPfError() override {}
    // Having a key here is what makes a PID a named PCR PID; the mapped value is only returned by
    // getPcrPidNamedAt, so a value of 0 still counts as named.
    std::map<uint16_t, uint64_t> pcrPidNamedAt;
    std::optional<uint64_t> getPcrPidNamedAt(uint16_t pid) override
    {
        const auto found = pcrPidNamedAt.find(pid);
        return found != pcrPidNamedAt.end() ? std::optional<uint64_t>(found->second) : std::nullopt;
    }
    bool isPcrPidNamed(uint16_t pid) const override { return pcrPidNamedAt.count(pid) != 0; }
    // A named PID is always reported with one program; this fake cannot express a PCR PID shared
    // by several.
    uint32_t getPcrPidPrograms(uint16_t pid) override { return pcrPidNamedAt.count(pid) != 0 ? 1 : 0; }
    bool isPmtSectionSeen(uint16_t, uint16_t) override { return false; }
    size_t itemBound() const override { return kMaxItems; }
    uint32_t pmtsNotTimed() const override { return 0; }
    uint32_t tablesNotTimed() const override { return 0; }
    uint32_t getSyncLossCount() override { return syncLoss; }
    uint64_t getBytesWithoutSync() override { return bytesWithoutSync; }
    bool isTransportStreamFound() override { return streamFound; }
    uint32_t getTransportErrorCount() override { return transportErrors; }
    uint32_t streamInfoPidValue(uint16_t pid) override { return countOf(transportErrorsOf, pid); }
    uint32_t getPointerFieldErrorCount() override { return pointerFieldErrors; }
    uint32_t getCrcErrorCount() override { return crcErrors; }
    uint32_t getPidCrcErrorCount(uint16_t pid) override { return countOf(crcErrorsOf, pid); }
    uint32_t getPtsErrorCount() override { return ptsErrors; }
    uint32_t getEitPfErrorCount() override { return eitPfErrors; }
    uint32_t getPidSectionTotal() override { return partialTotal; }
    uint32_t getPidSectionCount(uint16_t pid) override { return countOf(partialOf, pid); }
    uint32_t getPidSectionMax(uint16_t pid) override { return countOf(sectionsPerPacketOf, pid); }
    uint32_t patViolations() override { return pat; }
    bool patMissing = false;
    bool isPatMissing() override { return patMissing; }
    uint32_t pmtViolations() override { return pmt; }
    uint32_t nitActualViolations() override { return nitActual; }
    bool isNitMissing() override { return nitMissing; }
    uint32_t nitOtherViolations() override { return nitOther; }
    uint32_t sdtActualViolations() override { return sdtActual; }
    uint32_t sdtOtherViolations() override { return sdtOther; }
    uint32_t eitPfActualViolations() override { return eitPfActual; }
    bool isEitPfActualMissing() override { return eitPfActualMissing; }
    uint32_t eitPfOtherViolations() override { return eitPfOther; }
    uint32_t totalViolations() override { return total; }
    uint8_t getPacketSize() override { return packetSize; }
    uint32_t tdtViolations() override { return tdt; }
    bool isTdtMissing() override { return tdtMissing; }
    uint32_t isCatMissing() override { return catMissing; }
};

class FakeHiddenPids final : public HiddenPidRecords {
public:
    std::map<uint16_t, HiddenPidRecord> records;
    // A PID without an entry gives null, which is how a test shows a PID that the tracker knows
    // nothing about.
    const HiddenPidRecord* findRecord(uint16_t pid) override
    {
        const auto found = records.find(pid);
        return found != records.end() ? &found->second : nullptr;
    }
};

// One use of a PID as the PSI gives it.
struct UsageSpec {
    // The defaults let a test write just {0x0000, "PAT"}. The three flags are positional, in the
    // order PMT, SI, PCR, so {0x0011, "SDT", false, true} marks SI only.
    UsageSpec(uint16_t pid_, std::string label_, bool pmt_ = false, bool si_ = false, bool pcr_ = false,
              std::vector<uint16_t> programs_ = {})
        : pid(pid_), label(std::move(label_)), pmt(pmt_), si(si_), pcr(pcr_), programs(std::move(programs_))
    {
    }
    uint16_t pid;
    std::string label;
    bool pmt;
    bool si;
    bool pcr;
    std::vector<uint16_t> programs;  // listed by these programs (a program record); none: a table record
};

// Turns each spec into one record, in the order given and without merging specs that share a PID.
// The caller owns the map and must keep it alive while a report reads it.
inline std::unique_ptr<PidUsageMap> makeUsage(const std::vector<UsageSpec>& specs)
{
    auto map = std::make_unique<PidUsageMap>();
    for (const UsageSpec& spec : specs) {
        auto record = std::make_unique<PidUsageRecord>();
        record->pid = spec.pid;
        record->label = spec.label;
        record->isPmt = spec.pmt ? 1 : 0;
        // A PMT also counts as SI, so a spec with pmt set and si left false still yields isSi 1.
        record->isSi = spec.si || spec.pmt ? 1 : 0;
        record->isPcr = spec.pcr ? 1 : 0;
        // Without programs the record keeps its default class and counts, which makes it a table
        // record.
        if (!spec.programs.empty()) {
            record->isProgramPid = 1;
            record->recordClass = PidUsageRecord::kProgramRecordClass;
            record->firstProgramNumber = record->programNumber = spec.programs.front();
            // The reference count covers the whole list, whereas the copy below stops at the
            // capacity of record->programs; a longer list gives a count larger than the number of
            // entries copied.
            record->referenceCount = uint32_t(spec.programs.size());
            for (size_t i = 0; i < spec.programs.size() && i < record->programs.size(); ++i)
                record->programs[i] = spec.programs[i];
            if (spec.pcr)
                record->pcrPrograms = spec.programs;  // every program that lists it names it its PCR PID
        }
        map->add(std::move(record));
    }
    return map;
}

} // namespace orv::test
