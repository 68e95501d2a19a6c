// The table repetition monitor driven directly with sections at chosen positions and a stream clock
// fed chosen PCRs: the limits of every table, the reference section, the timing of sections
// between PCRs and before them, large inputs, and the queries of the stream health report.

#include "engine/model/timing/TableRepetitionMonitor.h"

#include "engine/core/common/StreamClock.h"
#include "engine/core/demux/PidStatistics.h"
#include "support/ClockFeed.h"
#include "support/TsBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv {
namespace {

// 1,000,000 bytes per second: 1000 bytes are one millisecond.
constexpr uint32_t kRate = 1000000;
constexpr uint64_t kMs = 1000;

// A long-form section header (8 bytes, enough for the monitor).
std::vector<uint8_t> longSection(uint8_t tableId, uint16_t extension = 1, uint8_t sectionNumber = 0)
{
    return {tableId, 0xB0, 0x05, uint8_t(extension >> 8), uint8_t(extension), 0xC1, sectionNumber, 0x00};
}
std::vector<uint8_t> shortSection(uint8_t tableId) { return {tableId, 0x70, 0x05, 0xE0, 0, 0, 0, 0}; }

struct Monitor {
    StreamClock clock;
    std::unique_ptr<TableRepetitionMonitor> monitor = newTableRepetitionMonitor(nullptr, &clock);
    // The stream at a steady rate from position 0.
    void steady(uint32_t rate = kRate) { test::runClock(clock, rate); }
    void section(uint16_t pid, const std::vector<uint8_t>& bytes, uint64_t position, uint8_t crcOk = 1)
    {
        ASSERT_EQ(monitor->onSection(pid, position, 0, bytes.data(), uint32_t(bytes.size()), crcOk), 0);
    }
    // The PAT as the SI cache hands it over: each program's PMT PID and where it was first listed.
    void listed(const std::vector<ListedProgram>& programs) { monitor->onProgramsListed(programs); }
    // Ends the input, then the record of the index.
    const RepetitionSnapshotRecord& snapshot(int index = 0)
    {
        monitor->endInput();
        monitor->takeSnapshot();
        static const RepetitionSnapshotRecord none;
        const RepetitionSnapshotRecord* record = monitor->getSnapshotRecord(index);
        EXPECT_NE(record, nullptr);
        return record != nullptr ? *record : none;
    }
};

TEST(TableRepetitionMonitorTest, AnIntervalOfTheLimitPassesAndOneMillisecondMoreCountsInItsClass)
{
    struct Case {
        const char* table;
        uint8_t tableId;
        uint32_t limitMs;
        uint32_t RepetitionCounters::*counter;
    };
    const Case cases[] = {
        {"PAT", 0x00, 500, &RepetitionCounters::over500ms},
        {"CAT", 0x01, 500, &RepetitionCounters::over500ms},
        {"PMT", 0x02, 500, &RepetitionCounters::over500ms},
        {"AIT", 0x74, 500, &RepetitionCounters::over500ms},
        {"SDT actual", 0x42, 2000, &RepetitionCounters::over2s},
        {"EIT p/f actual", 0x4E, 2000, &RepetitionCounters::over2s},
        {"NIT actual", 0x40, 10000, &RepetitionCounters::over10s},
        {"NIT other", 0x41, 10000, &RepetitionCounters::over10s},
        {"SDT other", 0x46, 10000, &RepetitionCounters::over10s},
        {"BAT", 0x4A, 10000, &RepetitionCounters::over10s},
        {"EIT p/f other", 0x4F, 20000, &RepetitionCounters::over20s},
        {"TDT", 0x70, 30000, &RepetitionCounters::over30s},
        {"TOT", 0x73, 30000, &RepetitionCounters::over30s},
        {"EIT schedule actual", 0x50, 30000, &RepetitionCounters::over30s},
        {"EIT schedule actual", 0x5F, 30000, &RepetitionCounters::over30s},
        {"EIT schedule other", 0x60, 300000, &RepetitionCounters::over300s},
        {"EIT schedule other", 0x6F, 300000, &RepetitionCounters::over300s},
        {"no limit", 0x80, 0, nullptr},
        {"no limit", 0x72, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Monitor m;
        m.steady();
        const std::vector<uint8_t> bytes = c.tableId == 0x70 || c.tableId == 0x73 ? shortSection(c.tableId)
                                                                                   : longSection(c.tableId);
        const uint32_t limit = c.limitMs != 0 ? c.limitMs : 400000;
        uint64_t position = 188;
        m.section(0x100, bytes, position);
        m.section(0x100, bytes, position += limit * kMs);
        m.section(0x100, bytes, position += (limit + 1) * kMs);
        const RepetitionSnapshotRecord& record = m.snapshot();
        EXPECT_EQ(repetitionLimitMs(c.tableId), c.limitMs);
        EXPECT_EQ(record.counters.total, c.counter != nullptr ? 1u : 0u);
        RepetitionCounters expected;
        if (c.counter != nullptr) {
            expected.total = 1;
            expected.*(c.counter) = 1;
        }
        EXPECT_EQ(record.counters.over300s, expected.over300s);
        EXPECT_EQ(record.counters.over30s, expected.over30s);
        EXPECT_EQ(record.counters.over20s, expected.over20s);
        EXPECT_EQ(record.counters.over10s, expected.over10s);
        EXPECT_EQ(record.counters.over2s, expected.over2s);
        EXPECT_EQ(record.counters.over500ms, expected.over500ms);
        EXPECT_EQ(record.counters.over100ms, 0u);
        EXPECT_EQ(record.maxMs, limit + 1);
        EXPECT_EQ(record.averageMs, limit);  // (limit + limit + 1) / 2
        EXPECT_EQ(record.intervals, 2u);
        EXPECT_EQ(record.sections, 3u);
    }
}

// The row's intervals are the repeats of the first section seen; the verdict is the table's gaps:
// NIT sections 0 and 1 alternating every 6 s repeat section 0 every 12 s, and the table never went
// 10 s without a section. Every 11 s, it did.
TEST(TableRepetitionMonitorTest, TheRowShowsTheRepeatsOfTheFirstSectionAndTheTableIsJudgedByItsGaps)
{
    for (const uint64_t everyMs : {uint64_t(6000), uint64_t(11000)}) {
        SCOPED_TRACE(everyMs);
        Monitor m;
        m.steady();
        for (int i = 0; i < 6; ++i)
            m.section(0x10, longSection(0x40, 0x3001, uint8_t(i % 2)), 188 + uint64_t(i) * everyMs * kMs);
        m.clock.setPosition(188 + 5 * everyMs * kMs);
        const RepetitionSnapshotRecord& record = m.snapshot();
        const uint32_t gapErrors = everyMs > 10000 ? 5 : 0;
        EXPECT_EQ(record.sections, 6u);
        EXPECT_EQ(record.maxMs, uint32_t(2 * everyMs));
        EXPECT_EQ(record.averageMs, uint32_t(2 * everyMs));
        EXPECT_EQ(record.minMs, uint32_t(everyMs));
        EXPECT_EQ(record.counters.over10s, gapErrors);
        EXPECT_EQ(record.counters.total, gapErrors);
        EXPECT_EQ(record.referenceExtension, 0x3001);
        EXPECT_EQ(m.monitor->nitActualViolations(), gapErrors);
    }
}

TEST(TableRepetitionMonitorTest, EveryTimeTableAfterTheFirstIsARepeatAndBadCrcsStillTime)
{
    Monitor m;
    m.steady();
    m.section(0x14, shortSection(0x70), 188);
    m.section(0x11, longSection(0x42), 188 + 500 * kMs, 0);
    m.section(0x14, shortSection(0x70), 188 + 1000 * kMs);
    m.section(0x14, longSection(0x42), 188 + 1000 * kMs);
    m.section(0x11, longSection(0x42), 188 + 3500 * kMs, 0);
    EXPECT_EQ(m.monitor->getCrcErrorCount(), 2u);
    m.monitor->endInput();
    m.monitor->takeSnapshot();
    const RepetitionSnapshotRecord* tdt = m.monitor->getSnapshotRecord(0);
    const RepetitionSnapshotRecord* sdt = m.monitor->getSnapshotRecord(1);
    const RepetitionSnapshotRecord* sdtOn14 = m.monitor->getSnapshotRecord(2);
    ASSERT_TRUE(tdt && sdtOn14 && sdt);
    EXPECT_EQ(tdt->tableId, 0x70);
    EXPECT_EQ(tdt->maxMs, 1000u);
    EXPECT_EQ(sdtOn14->pid, 0x14);  // one item per (PID, table_id)
    EXPECT_EQ(sdt->crcErrors, 2u);
    EXPECT_EQ(sdt->maxMs, 3000u);
    EXPECT_EQ(sdt->counters.over2s, 1u);
    EXPECT_EQ(m.monitor->sdtActualViolations(), 1u);
}

TEST(TableRepetitionMonitorTest, ALongFormSectionTooShortForItsKeyIsCountedWithoutOne)
{
    Monitor m;
    m.steady();
    // Exactly five bytes on the heap: a read past them is a sanitizer finding.
    const std::unique_ptr<uint8_t[]> five(new uint8_t[5]{0x42, 0xB0, 0x02, 0x00, 0x01});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m.monitor->onSection(0x11, 188 + uint64_t(i) * 5000 * kMs, 0, five.get(), 5, 1), 0);
    const RepetitionSnapshotRecord& record = m.snapshot();
    EXPECT_EQ(record.sections, 3u);
    EXPECT_EQ(record.counters.total, 0u);
    EXPECT_EQ(m.monitor->onSection(0x11, 188, 0, nullptr, 8, 1), -1);
    EXPECT_EQ(m.monitor->onSection(0x11, 188, 0, five.get(), 0, 1), -1);
}

// A section waits for the PCR of the clock's reference after it, and is then timed between the two
// PCRs around it: a stream whose rate changes between PCRs has its intervals by the PCRs, not by a
// rate. Sections that came before any PCR are timed once the PCRs come, at the rate of the
// reference's first step; a stream whose clock gets no time leaves its sections untimed.
TEST(TableRepetitionMonitorTest, SectionsAreTimedBetweenThePcrsAroundThem)
{
    Monitor m;
    const auto pcr = [&m](uint64_t position, uint64_t ms) {
        m.clock.onPcr(position, 0x0100, ms * StreamClock::kTicksPerMs, false);
    };
    // Before any PCR: at 0 and 900 ms by the rate of the reference's first step (1000 bytes a ms).
    m.section(0, longSection(0x00), 0);
    m.section(0, longSection(0x00), 900 * kMs);
    pcr(1000 * kMs, 1000);
    pcr(1100 * kMs, 1100);
    pcr(1500 * kMs, 1200);  // 4000 bytes a millisecond for 200 ms
    m.section(0, longSection(0x00), 1700 * kMs);  // 1250 ms
    pcr(1900 * kMs, 1300);
    pcr(2000 * kMs, 1400);
    m.section(0, longSection(0x00), 2050 * kMs);  // 1450 ms
    pcr(2100 * kMs, 1500);
    const RepetitionSnapshotRecord& record = m.snapshot();
    EXPECT_TRUE(record.timed);
    EXPECT_EQ(record.intervals, 3u);  // 900, 350 and 200 ms (by bytes alone: 900, 800 and 350)
    EXPECT_EQ(record.maxMs, 900u);
    EXPECT_EQ(record.averageMs, 483u);
    EXPECT_EQ(record.counters.over500ms, 1u);
    EXPECT_EQ(m.monitor->patViolations(), 1u);

    // No PCR at all: counted, untimed, held against no limit.
    Monitor untimed;
    untimed.section(0, longSection(0x00), 188);
    untimed.section(0, longSection(0x00), 188 + 900 * kMs);
    const RepetitionSnapshotRecord& none = untimed.snapshot();
    EXPECT_FALSE(none.timed);
    EXPECT_EQ(none.sections, 2u);
    EXPECT_EQ(none.counters.total, 0u);
    EXPECT_EQ(untimed.monitor->patViolations(), 0u);
}

// Sections wait for the clock at most kMaxWaitingSections at a time: past that, the oldest is timed
// as the clock stands (a clock whose reference stopped its PCRs times it at its measured rate), or,
// without any time yet, left untimed. The last sections wait for the end of the input.
TEST(TableRepetitionMonitorTest, SectionsWaitForTheClockAndNoLonger)
{
    constexpr size_t kWaiting = TableRepetitionMonitor::kMaxWaitingSections;
    Monitor stopped;
    stopped.steady();  // its reference's last PCR at 40 ms
    for (size_t i = 0; i <= kWaiting + 10; ++i)
        stopped.section(0, longSection(0x00), 100 * kMs + i * 100 * kMs);
    const RepetitionSnapshotRecord& all = stopped.snapshot();
    EXPECT_TRUE(all.timed);
    EXPECT_EQ(all.intervals, uint32_t(kWaiting + 10));
    EXPECT_EQ(all.maxMs, 100u);
    EXPECT_EQ(all.minMs, 100u);

    Monitor late;
    for (size_t i = 0; i < kWaiting + 10; ++i)
        late.section(0, longSection(0x00), 188 + i * 100 * kMs);
    late.steady();  // the first PCRs after all those sections
    late.section(0, longSection(0x00), 188 + (kWaiting + 10) * 100 * kMs);
    const RepetitionSnapshotRecord& some = late.snapshot();
    EXPECT_TRUE(some.timed);
    EXPECT_EQ(some.sections, uint32_t(kWaiting + 11));
    // The first ten went untimed; the first of those that waited starts the intervals.
    EXPECT_EQ(some.intervals, uint32_t(kWaiting));
    EXPECT_EQ(some.maxMs, 100u);
}

TEST(TableRepetitionMonitorTest, EveryItemIsTimedAndTheSnapshotHoldsThemAll)
{
    Monitor m;
    for (uint16_t i = 0; i < 600; ++i)
        m.section(uint16_t(0x100 + i / 2), longSection(uint8_t(0x02 + (i % 2) * 0x80)), 188 + i);
    m.steady();
    for (uint16_t i = 0; i < 600; ++i)
        m.section(uint16_t(0x100 + i / 2), longSection(uint8_t(0x02 + (i % 2) * 0x80)), 188 + 600 * kMs + i);
    m.monitor->endInput();  // no PAT: the PMT sections are counted at the end, in their places
    EXPECT_EQ(m.monitor->takeSnapshot(), 600);
    for (int i = 0; i < 600; ++i) {
        const RepetitionSnapshotRecord* record = m.monitor->getSnapshotRecord(i);
        ASSERT_NE(record, nullptr) << i;
        EXPECT_TRUE(record->timed);
        EXPECT_EQ(record->pid, 0x100 + i / 2);  // in the order first seen
    }
    EXPECT_EQ(m.monitor->pmtViolations(), 300u);
    // A second snapshot appends up to the limit of 1024 records.
    m.monitor->takeSnapshot();
    EXPECT_NE(m.monitor->getSnapshotRecord(1023), nullptr);
    EXPECT_EQ(m.monitor->getSnapshotRecord(1024), nullptr);
    // What had no room is counted: 176 items, the 88 PMTs among them over their limit.
    EXPECT_EQ(m.monitor->getSnapshotLeftOut().items, 176u);
    EXPECT_EQ(m.monitor->getSnapshotLeftOut().withErrors, 88u);
}

TEST(TableRepetitionMonitorTest, ATableAbsentFor5GiBGetsItsWholeInterval)
{
    Monitor m;
    constexpr uint32_t kByteRate = 10000000;  // 80 Mbit/s
    m.steady(kByteRate);
    const uint64_t gap = uint64_t(5) << 30;
    m.section(0, longSection(0x00), 188);
    m.section(0, longSection(0x00), 188 + gap);
    const RepetitionSnapshotRecord& record = m.snapshot();
    EXPECT_EQ(record.maxMs, uint32_t(gap * 1000 / kByteRate));
    EXPECT_EQ(record.counters.total, 1u);
    EXPECT_EQ(record.counters.over500ms, 1u);
}

TEST(TableRepetitionMonitorTest, MissingTablesAndScrambledPidsWithoutCat)
{
    PidStatistics statistics;
    auto monitor = newTableRepetitionMonitor(&statistics);
    EXPECT_EQ(monitor->patViolations(), 1u);
    EXPECT_TRUE(monitor->isPatMissing());
    EXPECT_TRUE(monitor->isNitMissing());
    EXPECT_TRUE(monitor->isEitPfActualMissing());
    EXPECT_TRUE(monitor->isTdtMissing());
    for (uint16_t pid : {0x200, 0x201, 0x201}) {
        test::PacketFields fields;
        fields.pid = pid;
        fields.scrambling = 2;
        fields.continuityCounter = 0;
        const test::Packet p = test::makePacket(fields);
        statistics.countPacket(pid, p.data(), 188);
    }
    EXPECT_EQ(monitor->isCatMissing(), 2u);
    const auto cat = longSection(0x01), nitOther = longSection(0x41), eit = longSection(0x4E),
               tdt = shortSection(0x70), pat = longSection(0x00);
    for (const auto* s : {&cat, &nitOther, &eit, &tdt, &pat})
        monitor->onSection(0x10, 188, 0, s->data(), uint32_t(s->size()), 1);
    EXPECT_EQ(monitor->isCatMissing(), 0u);
    EXPECT_FALSE(monitor->isNitMissing());
    EXPECT_FALSE(monitor->isEitPfActualMissing());
    EXPECT_FALSE(monitor->isTdtMissing());
    EXPECT_EQ(monitor->patViolations(), 1u);  // a PAT on PID 0x10 is not the PAT
    EXPECT_TRUE(monitor->isPatMissing());
    monitor->onSection(0x0000, 188, 0, pat.data(), uint32_t(pat.size()), 1);
    EXPECT_FALSE(monitor->isPatMissing());
    EXPECT_EQ(monitor->patViolations(), 0u);
}

// Where a sound PMT section of a program a whole PAT version lists on its PID first named each PCR
// PID; a bad CRC, another table, a section too short for its PCR_PID, a program the PAT does not
// list (or lists on another PID) names none, nor does any PMT without a PAT.
TEST(TableRepetitionMonitorTest, OnlyTheListedProgramsPmtNamesAPcrPid)
{
    auto pmt = [](uint16_t program, uint16_t pcrPid) {
        return test::pmt(program, pcrPid, {}, {{0x02, uint16_t(pcrPid + 1)}});
    };
    for (const bool withPat : {true, false}) {
        SCOPED_TRACE(withPat ? "listed" : "no PAT");
        Monitor m;
        if (withPat)
            m.listed({{1, 0x0030, 188}, {2, 0x0031, 188}, {3, 0x0034, 188}});
        m.section(0x0030, pmt(1, 0x0100), 188 * 10, 0);   // bad CRC
        m.section(0x0030, pmt(1, 0x0100), 188 * 20);
        m.section(0x0030, pmt(1, 0x0100), 188 * 30);      // a repeat
        m.section(0x0031, pmt(2, 0x0200), 188 * 40);
        m.section(0x0032, longSection(0x02), 188 * 50);   // a header only
        m.section(0x0033, longSection(0x42, 0x0300), 188 * 60);
        m.section(0x0039, pmt(9, 0x0390), 188 * 70);      // program 9 is not listed
        m.section(0x0035, pmt(3, 0x0350), 188 * 80);      // program 3 is listed on 0x0034
        for (const auto& [pid, named] : {std::pair{0x0100, true}, {0x0200, true}, {0x0300, false}, {0x0390, false},
                                         {0x0350, false}, {0x2000, false}})
            EXPECT_EQ(m.monitor->isPcrPidNamed(uint16_t(pid)), named && withPat) << pid;
        m.monitor->endInput();
        EXPECT_EQ(m.monitor->getPcrPidNamedAt(0x0100), withPat ? std::optional<uint64_t>(188 * 20) : std::nullopt);
        EXPECT_EQ(m.monitor->getPcrPidNamedAt(0x0200), withPat ? std::optional<uint64_t>(188 * 40) : std::nullopt);
        for (const uint16_t pid : {0x0300, 0x0390, 0x0350, 0x2000})
            EXPECT_EQ(m.monitor->getPcrPidNamedAt(pid), std::nullopt) << pid;
        m.monitor->reset();
        EXPECT_EQ(m.monitor->getPcrPidNamedAt(0x0100), std::nullopt);
        EXPECT_FALSE(m.monitor->isPcrPidNamed(0x0100));
    }
}

// A section whose CRC failed is one CRC error as it comes, whatever its header says: a PMT whose
// damaged program_number no PAT lists counts as surely as one of a listed program, and one held
// for the first PAT counts once, however that PAT judges it, or without any PAT.
TEST(TableRepetitionMonitorTest, ASectionWhoseCrcFailedCountsOnceWhateverItsHeaderSays)
{
    struct Case {
        const char* name;
        bool listedBefore;  // the PAT came before the section
        bool listedAfter;   // ... after it (the section was held for it)
        uint16_t program;   // as the section says; the PAT lists program 1 on 0x0030
    };
    const Case cases[] = {
        {"a listed program", true, false, 1},
        {"a program no PAT lists", true, false, 9},
        {"held, then listed", false, true, 1},
        {"held, then not listed", false, true, 9},
        {"held, no PAT at all", false, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monitor m;
        m.steady();
        if (c.listedBefore)
            m.listed({{1, 0x0030, 188}});
        m.section(0x0030, test::pmt(c.program, 0x0100, {}, {{0x02, 0x0101}}), 188 * 10, 0);
        EXPECT_EQ(m.monitor->getCrcErrorCount(), 1u);
        if (c.listedAfter)
            m.listed({{1, 0x0030, 188 * 20}});
        m.monitor->endInput();
        EXPECT_EQ(m.monitor->getCrcErrorCount(), 1u);
    }
}

// A table due at the end of the input whose reference section last came further than its limit
// before the end counts that stretch as one more repetition over its limit, in its class, its
// record and every query; within its limit (to the millisecond) nothing. A table without a limit,
// or an input without a time for its end, claims nothing.
TEST(TableRepetitionMonitorTest, ATableThatStopsCountsTheStretchToTheEndOfTheInput)
{
    struct Case {
        const char* name;
        uint8_t tableId;
        uint16_t pid;
        uint64_t endMs;  // the last section at 1000 ms, after one at 900 ms
        bool timedEnd;  // false: no PCR, nothing timed
        bool stopped;
        uint32_t RepetitionCounters::*counter;
        uint32_t (TableRepetitionMonitor::*query)();
    };
    const Case cases[] = {
        {"PAT within its limit", 0x00, 0x0000, 1500, true, false, &RepetitionCounters::over500ms,
         &TableRepetitionMonitor::patViolations},
        {"PAT 1 ms more", 0x00, 0x0000, 1501, true, true, &RepetitionCounters::over500ms,
         &TableRepetitionMonitor::patViolations},
        {"SDT actual", 0x42, 0x0011, 3001, true, true, &RepetitionCounters::over2s,
         &TableRepetitionMonitor::sdtActualViolations},
        {"NIT actual within its limit", 0x40, 0x0010, 11000, true, false, &RepetitionCounters::over10s,
         &TableRepetitionMonitor::nitActualViolations},
        {"EIT present/following actual", 0x4E, 0x0012, 30000, true, true, &RepetitionCounters::over2s,
         &TableRepetitionMonitor::eitPfActualViolations},
        {"TDT", 0x70, 0x0014, 31001, true, true, &RepetitionCounters::over30s, &TableRepetitionMonitor::tdtViolations},
        {"no limit", 0x80, 0x0100, 900000, true, false, &RepetitionCounters::over300s,
         &TableRepetitionMonitor::totalViolations},
        {"PAT without a clock", 0x00, 0x0000, 20000, false, false, &RepetitionCounters::over500ms,
         &TableRepetitionMonitor::patViolations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monitor m;
        const std::vector<uint8_t> bytes = c.tableId == 0x70 ? shortSection(c.tableId) : longSection(c.tableId);
        if (c.timedEnd)
            m.steady();
        m.section(c.pid, bytes, 900 * kMs);
        m.section(c.pid, bytes, 1000 * kMs);
        m.clock.setPosition(c.endMs * kMs);
        const RepetitionSnapshotRecord& record = m.snapshot();
        EXPECT_EQ(record.stoppedBeforeEnd, c.stopped);
        EXPECT_EQ(record.sinceLastMs, c.stopped ? uint32_t(c.endMs - 1000) : 0u);
        EXPECT_EQ(record.counters.total, c.stopped ? 1u : 0u);
        EXPECT_EQ(record.counters.*(c.counter), c.stopped ? 1u : 0u);
        EXPECT_EQ(record.maxMs, c.timedEnd ? 100u : 0u);  // the stretch is no interval
        EXPECT_EQ((m.monitor.get()->*(c.query))(), c.stopped ? 1u : 0u);
        EXPECT_EQ(m.monitor->totalViolations(), c.stopped ? 1u : 0u);
    }
}

// A PMT is due while the PAT lists its program on its PID, one item per program. A program that
// leaves the PAT and comes back restarts its timing: no interval spans the stretch it was out, and
// the sections its PID carried meanwhile count nowhere (whether anything read them or not, and
// whether another program shares the PID or not). A PMT whose program is out at the end is not
// due; one whose program came back and was not sent again is due from its return.
TEST(TableRepetitionMonitorTest, APmtIsDueWhileThePatListsItsProgram)
{
    const std::vector<uint8_t> pmt1 = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}});
    const std::vector<uint8_t> pmt3 = test::pmt(3, 0x0100, {}, {{0x02, 0x0103}});
    struct Case {
        const char* name;
        bool shared;        // program 3 has its PMT on the PID of program 1 and stays
        uint64_t returnMs;  // program 1 back in the PAT (0: never)
        uint64_t pmtUntilMs;
        uint64_t endMs;
        uint32_t sections;  // of program 1's item
        uint32_t maxMs;
        uint32_t violations;
        uint32_t sinceLastMs;
    };
    const Case cases[] = {
        // Out from 1000 to 1600 ms while its PMT goes on every 100 ms.
        {"out for 0.6 s", false, 1600, 3000, 3000, 24, 100, 0, 0},
        {"out for 0.6 s on a shared PID", true, 1600, 3000, 3000, 24, 100, 0, 0},
        // Out from 1000 ms to the end, its PMT stopped at 1000 ms: not due.
        {"out to the end", false, 0, 950, 3000, 10, 100, 0, 0},
        // Back at 1600 ms, its PMT stopped at 950 ms: due from 1600 ms, 700 ms before the end.
        {"back but not sent", false, 1600, 950, 2300, 10, 100, 1, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monitor m;
        m.steady();
        bool wasOut = false;
        uint64_t since = 0;
        for (uint64_t ms = 0; ms < c.endMs; ms += 100) {
            const bool out = ms >= 1000 && (c.returnMs == 0 || ms < c.returnMs);
            if (ms == 0 || out != wasOut) {
                const uint64_t at = 188 + ms * kMs;
                if (!out && wasOut)
                    since = at;
                std::vector<ListedProgram> programs;
                if (!out)
                    programs.push_back({1, 0x0100, since});
                if (c.shared)
                    programs.push_back({3, 0x0100, 188});
                m.section(0x0000, longSection(0x00), at);
                m.listed(programs);
                wasOut = out;
            }
            if (ms < c.pmtUntilMs)
                m.section(0x0100, pmt1, 188 + (ms + 50) * kMs);
            if (c.shared)
                m.section(0x0100, pmt3, 188 + (ms + 60) * kMs);
        }
        m.clock.setPosition(188 + c.endMs * kMs);
        const RepetitionSnapshotRecord& record = m.snapshot(1);
        EXPECT_EQ(record.tableId, 0x02);
        EXPECT_EQ(record.referenceExtension, 1);
        EXPECT_EQ(record.sections, c.sections);
        EXPECT_EQ(record.maxMs, c.maxMs);
        EXPECT_EQ(record.counters.total, c.violations);
        EXPECT_EQ(record.sinceLastMs, c.sinceLastMs);
        EXPECT_EQ(m.monitor->pmtViolations(), c.violations);
        if (c.shared) {
            const RepetitionSnapshotRecord* three = m.monitor->getSnapshotRecord(2);
            ASSERT_NE(three, nullptr);
            EXPECT_EQ(three->referenceExtension, 3);
            EXPECT_EQ(three->sections, uint32_t(c.endMs / 100));
        }
    }
}

// The programs whose clock a PCR PID is: each listed program counts once, for the PCR PID its last
// sound PMT section names (a repeat counts nothing more, a bad CRC names nothing, a program the PAT
// does not list counts nowhere), moves with its PMT to another PCR PID and counts nowhere once the
// PAT leaves it out, though the PID it named stays named. PMT sections before the first PAT count
// once that PAT lists their programs.
TEST(TableRepetitionMonitorTest, EachListedProgramCountsOnceForThePcrPidItsPmtNamesNow)
{
    const auto pmt = [](uint16_t program, uint16_t pcrPid) { return test::pmt(program, pcrPid, {}, {{0x02, 0x0101}}); };
    const auto programs = [](Monitor& m) {
        return std::vector<uint32_t>{m.monitor->getPcrPidPrograms(0x0100), m.monitor->getPcrPidPrograms(0x0200),
                                     m.monitor->getPcrPidPrograms(0x0300)};
    };
    const std::vector<ListedProgram> four = {{1, 0x0030, 188}, {2, 0x0031, 188}, {3, 0x0032, 188}, {4, 0x0033, 188}};
    Monitor m;
    m.listed(four);
    for (const uint16_t program : {1, 2, 3, 1})
        m.section(uint16_t(0x002F + program), pmt(program, 0x0100), 188 * (10 + program));
    m.section(0x0033, pmt(4, 0x0200), 188 * 20);
    m.section(0x0031, pmt(2, 0x0300), 188 * 21, 0);  // bad CRC
    m.section(0x0039, pmt(9, 0x0100), 188 * 22);     // program 9 is not listed
    EXPECT_EQ(programs(m), (std::vector<uint32_t>{3, 1, 0}));
    m.section(0x0032, pmt(3, 0x0200), 188 * 30);
    EXPECT_EQ(programs(m), (std::vector<uint32_t>{2, 2, 0}));
    m.listed({four[0], four[2], four[3]});  // program 2 left out
    EXPECT_EQ(programs(m), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_TRUE(m.monitor->isPcrPidNamed(0x0100));
    m.monitor->reset();
    EXPECT_EQ(programs(m), (std::vector<uint32_t>{0, 0, 0}));

    Monitor early;
    early.section(0x0030, pmt(1, 0x0100), 188);
    early.section(0x0031, pmt(2, 0x0100), 188 * 2);
    early.section(0x0039, pmt(9, 0x0100), 188 * 3);
    EXPECT_EQ(programs(early), (std::vector<uint32_t>{0, 0, 0}));
    early.listed({four[0], four[1]});
    EXPECT_EQ(programs(early), (std::vector<uint32_t>{2, 0, 0}));
}

// PMT sections that came before the first PAT (handed over by whatever saw them before their PID
// was filtered) wait for it: those of a program it lists on their PID are repetitions like any
// other (the PMT was there before the PAT: no stretch from the PAT), the others count nowhere.
// Without any PAT they are counted at the end, none of them due.
TEST(TableRepetitionMonitorTest, PmtSectionsBeforeTheFirstPatWaitForIt)
{
    const std::vector<uint8_t> pmt1 = test::pmt(1, 0x0150, {}, {{0x02, 0x0101}});
    const std::vector<uint8_t> pmt5 = test::pmt(5, 0x0250, {}, {{0x02, 0x0201}});

    Monitor m;
    m.steady();
    m.section(0x0100, pmt1, 188);
    m.section(0x0200, pmt5, 188 + 10 * kMs);  // program 5 is not on 0x0200
    // The clock asks during the scan: a held section names its PCR PID once the PAT lists its
    // program on its PID, never before.
    EXPECT_FALSE(m.monitor->isPcrPidNamed(0x0150));
    EXPECT_FALSE(m.monitor->isPcrPidNamed(0x0250));
    m.section(0x0000, longSection(0x00), 188 + 60 * kMs);
    m.listed({{1, 0x0100, 188 + 60 * kMs}, {5, 0x0100, 188 + 60 * kMs}});
    EXPECT_TRUE(m.monitor->isPcrPidNamed(0x0150));
    EXPECT_FALSE(m.monitor->isPcrPidNamed(0x0250));
    m.section(0x0100, pmt1, 188 + 100 * kMs);
    m.clock.setPosition(300 * kMs);
    m.monitor->endInput();
    m.monitor->takeSnapshot();
    const RepetitionSnapshotRecord* pmt = m.monitor->getSnapshotRecord(0);
    ASSERT_NE(pmt, nullptr);
    EXPECT_EQ(pmt->pid, 0x0100);
    EXPECT_EQ(pmt->sections, 2u);
    EXPECT_EQ(pmt->intervals, 1u);
    EXPECT_EQ(pmt->maxMs, 100u);
    EXPECT_EQ(m.monitor->getSnapshotRecord(1)->tableId, 0x00);
    EXPECT_EQ(m.monitor->getSnapshotRecord(2), nullptr);  // nothing of 0x0200
    EXPECT_EQ(m.monitor->getPcrPidNamedAt(0x0150), std::optional<uint64_t>(188));
    EXPECT_EQ(m.monitor->getPcrPidNamedAt(0x0250), std::nullopt);

    // No PAT: both counted, neither due at an end far past its limit.
    Monitor none;
    none.steady();
    none.section(0x0100, pmt1, 188);
    none.section(0x0100, pmt1, 188 + 100 * kMs);
    none.clock.setPosition(5000 * kMs);
    const RepetitionSnapshotRecord& counted = none.snapshot();
    EXPECT_EQ(counted.sections, 2u);
    EXPECT_EQ(counted.maxMs, 100u);
    EXPECT_FALSE(counted.stoppedBeforeEnd);
    EXPECT_EQ(none.monitor->pmtViolations(), 0u);
}

// However many PMT sections come before the first whole PAT, that PAT judges them all: a program it
// lists keeps every one (and names the PCR PID from where it first did), one it does not list has
// no row, no count and no PCR PID. Nor does one whose PMTs filled the room for items before the
// PAT: the room it gives back serves the listed programs from then on, and a listed program that
// found none before is counted once as not timed until it finds some.
TEST(TableRepetitionMonitorTest, AnyNumberOfPmtSectionsBeforeTheFirstPatAreJudgedByIt)
{
    const std::vector<uint8_t> pmt1 = test::pmt(1, 0x0150, {}, {{0x02, 0x0101}});
    const std::vector<uint8_t> pmt14 = test::pmt(14, 0x0250, {}, {{0x02, 0x0201}});
    constexpr uint32_t kBefore = TableRepetitionMonitor::kMaxWaitingSections + 5000;
    Monitor m;
    m.steady();
    uint64_t position = 188;
    for (uint32_t i = 0; i < kBefore; ++i) {
        m.section(0x0100, pmt1, position += 188);
        m.section(0x1100, pmt14, position += 188);
    }
    EXPECT_FALSE(m.monitor->isPcrPidNamed(0x0150));
    m.section(0x0000, longSection(0x00), position += 188);
    m.listed({{1, 0x0100, position}});
    EXPECT_EQ(m.monitor->getPcrPidNamedAt(0x0150), std::optional<uint64_t>(188 * 2));
    EXPECT_FALSE(m.monitor->isPcrPidNamed(0x0250));
    m.section(0x0100, pmt1, position += 188);
    m.section(0x1100, pmt14, position += 188);
    m.monitor->endInput();
    EXPECT_EQ(m.monitor->takeSnapshot(), 2);
    const RepetitionSnapshotRecord* program1 = m.monitor->getSnapshotRecord(0);
    ASSERT_NE(program1, nullptr);
    EXPECT_EQ(program1->pid, 0x0100);
    EXPECT_EQ(program1->sections, kBefore + 1);
    EXPECT_EQ(program1->intervals, kBefore);
    EXPECT_EQ(m.monitor->getSnapshotRecord(1)->tableId, 0x00);
    EXPECT_EQ(m.monitor->getSnapshotRecord(2), nullptr) << "no row of program 14";
    EXPECT_FALSE(m.monitor->isPmtSectionSeen(0x1100, 14));
    EXPECT_EQ(m.monitor->pmtViolations(), 0u);

    // The room for items filled by programs the PAT does not list, then program 1 without room.
    const auto fillThenList = [&pmt1](Monitor& monitor) {
        monitor.steady();
        for (uint32_t i = 0; i < TableRepetitionMonitor::kMaxItems; ++i)
            monitor.section(uint16_t(0x0020 + i % 8000), test::pmt(uint16_t(100 + i), 0x0150, {}, {}), 188 * (1 + i));
        monitor.section(0x0100, pmt1, 188 * 20000);
        monitor.listed({{1, 0x0100, 188 * 20001}});
    };
    Monitor full;
    fillThenList(full);
    full.monitor->endInput();
    EXPECT_EQ(full.monitor->takeSnapshot(), 0);
    EXPECT_EQ(full.monitor->getSnapshotRecord(0), nullptr);
    EXPECT_EQ(full.monitor->getSnapshotLeftOut().untimed, 1u);
    EXPECT_TRUE(full.monitor->isPmtSectionSeen(0x0100, 1));
    Monitor later;
    fillThenList(later);
    later.section(0x0100, pmt1, 188 * 20100);
    later.monitor->endInput();
    later.monitor->takeSnapshot();
    ASSERT_NE(later.monitor->getSnapshotRecord(0), nullptr);
    EXPECT_EQ(later.monitor->getSnapshotRecord(0)->pid, 0x0100);
    EXPECT_EQ(later.monitor->getSnapshotLeftOut().untimed, 0u);
}

// Before any whole PAT, the PMTs without room for their item are kept (to count each once) up to a
// bound; past it they are not counted again, and no program the first PAT lists without an item is
// called unsent, since its PMT may have been one of them: it counts as not timed.
TEST(TableRepetitionMonitorTest, ThePmtsWithoutRoomBeforeTheFirstPatAreKeptWithinABound)
{
    constexpr uint32_t kItems = uint32_t(TableRepetitionMonitor::kMaxItems);
    constexpr uint32_t kKept = uint32_t(1) << 16;
    for (const uint32_t untimed : {kKept, kKept + 1}) {
        SCOPED_TRACE(untimed);
        Monitor m;
        m.steady();
        uint64_t position = 188;
        for (uint32_t i = 0; i < kItems + untimed; ++i) {
            const uint16_t pid = uint16_t(0x0020 + i / 60000);
            m.section(pid, test::pmt(uint16_t(1 + i % 60000), 0x0150, {}, {}), position += 188);
        }
        // Program 60001 on 0x1000 was never sent.
        m.listed({{60001, 0x1000, position}});
        m.clock.setPosition(position + 1000 * kMs);
        m.monitor->endInput();
        m.monitor->takeSnapshot();
        EXPECT_EQ(m.monitor->getSnapshotLeftOut().untimed, untimed > kKept ? 1u : 0u);
        EXPECT_EQ(m.monitor->isPmtSectionSeen(0x1000, 60001), untimed > kKept);
        EXPECT_EQ(m.monitor->pmtViolations(), untimed > kKept ? 0u : 1u);
    }
}

// What had no room to be timed is counted off the records where it is asked, never below zero:
// a PMT without room before the first PAT stays counted when that PAT lists its program, is
// forgotten when not, and is timed (no longer counted) once it finds the room that PAT gave back.
// Past the bound of those kept before the PAT, a listed program without an item may have been one:
// it counts as not timed (never as never sent) until a PMT of it finds room.
TEST(TableRepetitionMonitorTest, WhatWasNotTimedIsCountedOffTheRecordsNeverBelowZero)
{
    struct Case {
        const char* name;
        RepetitionBounds bounds;
        uint16_t before;               // programs 1 to `before` sent before the first PAT
        std::vector<uint16_t> listed;  // by the first PAT
        std::vector<uint16_t> after;   // sent after it, in this order
        uint32_t untimed;
        uint32_t rows;
        uint32_t violations;           // of the PMTs, to the end 1 s after
        std::vector<uint16_t> seen;    // of the listed programs, those whose PMT came or may have
    };
    const Case cases[] = {
        // Items for 1 to 4, 5 and 6 kept without room, 7 and 8 past them: 7, 8 and 9 may have been
        // among those, and 7 and 8 find the room of 1 to 4 (the count went below zero here); 9
        // stays not timed.
        {"more before the PAT than are kept", {4, 2}, 8, {7, 8, 9}, {7, 8}, 1, 2, 2, {7, 8, 9}},
        {"the same, then one without room", {2, 2}, 8, {7, 8, 9}, {7, 8, 9}, 1, 2, 2, {7, 8, 9}},
        // Items for 1 to 4, 5 and 6 without room: 6 stays counted, 5 finds room, 10 never comes.
        {"fewer before the PAT than are kept", {4, 8}, 6, {2, 5, 6, 10}, {5}, 1, 2, 3, {2, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monitor m;
        m.monitor = newTableRepetitionMonitor(nullptr, &m.clock, c.bounds);
        m.steady();
        const auto pidOf = [](uint16_t program) { return uint16_t(0x0100 + program); };
        uint64_t position = 188;
        for (uint16_t program = 1; program <= c.before; ++program)
            m.section(pidOf(program), test::pmt(program, 0x0150, {}, {}), position += 188);
        std::vector<ListedProgram> listed;
        for (const uint16_t program : c.listed)
            listed.push_back({program, pidOf(program), position});
        m.listed(listed);
        for (const uint16_t program : c.after)
            m.section(pidOf(program), test::pmt(program, 0x0150, {}, {}), position += 188);
        m.clock.setPosition(position + 1000 * kMs);
        m.monitor->endInput();
        m.monitor->takeSnapshot();
        EXPECT_EQ(m.monitor->getSnapshotLeftOut().untimed, c.untimed);
        EXPECT_EQ(m.monitor->pmtsNotTimed(), c.untimed);
        EXPECT_EQ(m.monitor->getSnapshotRecord(int(c.rows) - 1) != nullptr, c.rows != 0);
        EXPECT_EQ(m.monitor->getSnapshotRecord(int(c.rows)), nullptr);
        EXPECT_EQ(m.monitor->pmtViolations(), c.violations);
        std::vector<uint16_t> seen;
        for (const uint16_t program : c.listed)
            if (m.monitor->isPmtSectionSeen(pidOf(program), program))
                seen.push_back(program);
        EXPECT_EQ(seen, c.seen);
    }
}

// A table is judged by its gaps, whichever of its sub-tables or sections came: it stops, or pauses
// past its limit, only when none of them comes. The row follows its reference (the first section
// seen): a table of many sub-tables gives its reference sub-table's own sections and intervals and
// names it; a table of one sub-table per PID goes on with whichever sub-table is current (a PAT
// whose transport_stream_id changes is timed across the change, the stretch from the old one's
// last section to the new one's first an interval).
TEST(TableRepetitionMonitorTest, ATableIsJudgedByItsGapsAndItsRowFollowsItsReference)
{
    struct Send {
        uint16_t extension;
        uint64_t fromMs, untilMs, everyMs;
        uint8_t sectionNumber = 0;
    };
    struct Case {
        const char* name;
        uint8_t tableId;
        std::vector<Send> sends;
        uint64_t endMs;
        uint32_t sections;  // of the row
        uint32_t maxMs;
        uint32_t violations;
        bool stopped;
        bool oneOfMany;
    };
    const Case cases[] = {
        {"PAT of transport_stream_id 0, then 4", 0x00, {{0, 0, 300, 100}, {4, 300, 5000, 100}}, 5000, 50, 100, 0,
         false, false},
        {"the same, the new one pausing 2 s", 0x00, {{0, 0, 300, 100}, {4, 300, 2100, 100}, {4, 4000, 5000, 100}},
         5000, 31, 2000, 1, false, false},
        {"SDT actual of a new transport_stream_id", 0x42, {{1, 0, 4000, 1000}, {2, 4500, 20000, 1000}}, 20000, 20,
         1500, 0, false, false},
        {"PAT of two sections, section 0 pausing 1 s", 0x00,
         {{1, 0, 3000, 100, 0}, {1, 4000, 6000, 100, 0}, {1, 50, 6000, 100, 1}}, 6000, 110, 1100, 0, false, false},
        {"EIT p/f of service 1 stops while service 2 goes on", 0x4E,
         {{1, 0, 5000, 500}, {2, 250, 30000, 500}}, 30000, 10, 500, 0, false, true},
        {"EIT p/f of service 1 pauses 5 s while service 2 goes on", 0x4E,
         {{1, 0, 10000, 500}, {1, 15000, 30000, 500}, {2, 250, 30000, 500}}, 30000, 50, 5500, 0, false, true},
        {"the same, service 2 first", 0x4E,
         {{2, 0, 30000, 500}, {1, 250, 10000, 500}, {1, 15250, 30000, 500}}, 30000, 60, 500, 0, false, true},
        {"both services pause 5 s", 0x4E,
         {{1, 0, 10000, 500}, {1, 15000, 30000, 500}, {2, 250, 10000, 500}, {2, 15250, 30000, 500}}, 30000, 50, 5500,
         1, false, true},
        {"both services stop", 0x4E, {{1, 0, 5000, 500}, {2, 250, 5000, 500}}, 30000, 10, 500, 1, true, true},
        {"BAT of two bouquets, the first stops", 0x4A, {{7, 0, 20000, 5000}, {8, 0, 60000, 5000}}, 60000, 4, 5000, 0,
         false, true},
        {"SDT other of TS 5 and TS 6, TS 5 pausing 15 s", 0x46,
         {{5, 0, 20000, 2000}, {5, 36000, 60000, 2000}, {6, 1000, 60000, 2000}}, 60000, 22, 18000, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monitor m;
        m.steady();
        struct Timed {
            uint64_t ms;
            uint16_t extension;
            uint8_t sectionNumber;
            bool operator<(const Timed& o) const { return ms < o.ms; }
        };
        std::vector<Timed> sections;
        for (const Send& send : c.sends)
            for (uint64_t ms = send.fromMs; ms < send.untilMs; ms += send.everyMs)
                sections.push_back({ms, send.extension, send.sectionNumber});
        std::stable_sort(sections.begin(), sections.end());
        for (const Timed& t : sections)
            m.section(0x0100, longSection(c.tableId, t.extension, t.sectionNumber), 188 + t.ms * kMs);
        m.clock.setPosition(188 + c.endMs * kMs);
        const RepetitionSnapshotRecord& record = m.snapshot();
        EXPECT_EQ(record.sections, c.sections);
        EXPECT_EQ(record.maxMs, c.maxMs);
        EXPECT_EQ(record.counters.total, c.violations);
        EXPECT_EQ(record.stoppedBeforeEnd, c.stopped);
        EXPECT_EQ(record.oneSubTableOfMany, c.oneOfMany);
        EXPECT_EQ(m.monitor->totalViolations(), c.violations);
    }
}

// A PMT is due on its PID from the whole PAT version that lists its program there: the stretch from
// that listing to its first section there is one of its gaps (in the first PAT, from that PAT; a
// program added, moved or back, from its version), and its longest interval when longer than the
// others, a wait that counts in no average (the intervals start afresh after it). A PMT held from
// before the first PAT was there before it: no stretch from the PAT.
TEST(TableRepetitionMonitorTest, APmtIsDueFromTheListingThatReferredItToItsPid)
{
    const std::vector<uint8_t> pmt = test::pmt(1, 0x0150, {}, {{0x02, 0x0101}});
    struct Case {
        const char* name;
        uint64_t heldMs;      // a section before the first PAT (0: none)
        uint64_t listedMs;    // the PAT that lists program 1 on 0x0100
        uint64_t firstMs;     // its first PMT section there, then every 100 ms
        uint64_t outMs;       // out of the PAT from here to listedMs (0: never out)
        uint32_t sections, intervals, maxMs, violations;  // sections from firstMs on
    };
    const Case cases[] = {
        {"in the first PAT, 0.7 s before its first PMT", 0, 1000, 1700, 0, 13, 12, 700, 1},
        {"in the first PAT, 0.3 s before its first PMT", 0, 1000, 1300, 0, 17, 16, 300, 0},
        {"held before the first PAT", 900, 1000, 1100, 0, 19, 19, 200, 0},
        {"moved to the PID, 0.85 s before its first PMT there", 0, 1000, 1850, 0, 12, 11, 850, 1},
        {"back after 0.5 s out, 0.8 s before its first PMT", 0, 1000, 1800, 500, 12, 11, 800, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monitor m;
        m.steady();
        const uint64_t listed = 188 + c.listedMs * kMs;
        if (c.heldMs != 0)
            m.section(0x0100, pmt, 188 + c.heldMs * kMs);
        if (c.outMs != 0) {
            // Listed from the start, its PMT sent until it left.
            m.listed({{1, 0x0100, 188}});
            m.section(0x0100, pmt, 188 + 100 * kMs);
            m.listed({{2, 0x0200, 188 + c.outMs * kMs}});
            m.listed({{1, 0x0100, listed}, {2, 0x0200, 188 + c.outMs * kMs}});
        } else if (std::string(c.name).rfind("moved", 0) == 0) {
            m.listed({{1, 0x0300, 188}});
            m.listed({{1, 0x0100, listed}});
        } else {
            m.listed({{1, 0x0100, listed}});
        }
        for (uint64_t ms = c.firstMs; ms < 3000; ms += 100)
            m.section(0x0100, pmt, 188 + ms * kMs);
        m.clock.setPosition(188 + 3000 * kMs);
        m.monitor->endInput();
        m.monitor->takeSnapshot();
        const RepetitionSnapshotRecord* record = m.monitor->getSnapshotRecord(0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->pid, 0x0100);
        EXPECT_EQ(record->sections, c.sections + (c.outMs != 0 ? 1 : 0) + (c.heldMs != 0 ? 1 : 0));
        EXPECT_EQ(record->intervals, c.intervals);
        EXPECT_EQ(record->maxMs, c.maxMs);
        EXPECT_EQ(record->counters.total, c.violations);
        // Program 2, listed on 0x0200 from where program 1 left and never sent, is one more.
        EXPECT_EQ(m.monitor->pmtViolations(), c.violations + (c.outMs != 0 ? 1 : 0));
    }
}

// A program the PAT lists whose PMT never comes on its PID is as late as a PMT can be: the stretch
// from its listing to the end of the input, over the limit, is one PMT repetition over it, in the
// health check's count as for a PMT that came and then stopped; a capture that ends within the
// limit after the listing claims nothing, and a program whose PMT came is judged by its own gaps.
TEST(TableRepetitionMonitorTest, AListedPmtNeverSentIsOneRepetitionOverTheLimitAtTheEnd)
{
    const std::vector<uint8_t> pmt = test::pmt(1, 0x0150, {}, {{0x02, 0x0101}});
    struct Case {
        const char* name;
        uint64_t listedMs;
        uint64_t endMs;
        uint32_t violations;
    };
    const Case cases[] = {
        {"listed 2 s before the end", 1000, 3000, 1},
        {"listed 0.5 s before the end", 2500, 3000, 0},
        {"listed 0.501 s before the end", 2499, 3000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monitor m;
        m.steady();
        // Program 1 sends its PMT every 100 ms from its listing at 0; program 2 never does.
        m.listed({{1, 0x0100, 188}, {2, 0x0200, 188 + c.listedMs * kMs}});
        for (uint64_t ms = 50; ms < c.endMs; ms += 100)
            m.section(0x0100, pmt, 188 + ms * kMs);
        m.clock.setPosition(188 + c.endMs * kMs);
        m.monitor->endInput();
        EXPECT_EQ(m.monitor->pmtViolations(), c.violations);
        EXPECT_EQ(m.monitor->totalViolations(), c.violations);
        m.monitor->takeSnapshot();
        ASSERT_NE(m.monitor->getSnapshotRecord(0), nullptr);
        EXPECT_EQ(m.monitor->getSnapshotRecord(1), nullptr) << "no row for a PMT never sent";
    }
}

// The items of the PIDs from 0x0020 on are bounded per scan: past kMaxItems, a table is counted
// once as not timed (a PMT once while its program stays listed on its PID, again when it comes
// back), and nothing more is kept for it; the tables of the PIDs below (the PAT, the DVB SI) are
// always timed.
TEST(TableRepetitionMonitorTest, TheItemsAreBoundedAndWhatWasNotTimedIsCounted)
{
    constexpr size_t kMax = TableRepetitionMonitor::kMaxItems;
    Monitor m;
    m.steady();
    uint64_t position = 188;
    // PAT versions of 1,000 programs, each on a new PID (and program number) every version, each
    // PMT sent twice after its version: past the bound, each untimed one is counted once.
    constexpr size_t kVersions = kMax / 1000 + 4;
    for (size_t version = 0; version < kVersions; ++version) {
        std::vector<ListedProgram> programs;
        for (uint16_t i = 0; i < 1000; ++i) {
            const uint16_t pid = uint16_t(0x0020 + (version * 1000 + i) % 8000);
            programs.push_back({uint16_t(version * 1000 + i + 1), pid, position});
        }
        m.listed(programs);
        for (int repeat = 0; repeat < 2; ++repeat)
            for (const ListedProgram& program : programs)
                m.section(program.pmtPid, test::pmt(program.programNumber, 0x0100, {}, {}), position += 188);
    }
    // A private table on a new PID, twice; then the PAT and an SDT: always timed.
    m.section(0x1FF0, longSection(0x80), position += 188);
    m.section(0x1FF0, longSection(0x80), position += 188);
    m.section(0x0000, longSection(0x00), position += 188);
    m.section(0x0011, longSection(0x42), position += 188);
    // Program 1 back on its PID: counted again only if it had no item (it had one).
    m.monitor->endInput();
    EXPECT_EQ(m.monitor->takeSnapshot(), int(kMax + 2));
    const RepetitionLeftOut leftOut = m.monitor->getSnapshotLeftOut();
    EXPECT_EQ(leftOut.untimed, uint32_t(kVersions * 1000 - kMax + 1));
    EXPECT_EQ(leftOut.items, uint32_t(kMax + 2 - TableRepetitionMonitor::kMaxSnapshotRecords));
    EXPECT_FALSE(m.monitor->isPatMissing());
    EXPECT_EQ(m.monitor->sdtActualViolations(), 0u);

    // A program whose PMT found no room, listed, left out and listed again, is counted twice; a PMT
    // on a PID below 0x0020 is bounded as every PMT is.
    Monitor again;
    std::vector<ListedProgram> many;
    for (uint16_t i = 0; i < kMax; ++i)
        many.push_back({uint16_t(i + 1), uint16_t(0x0020 + i % 8000), 188});
    again.listed(many);
    for (const ListedProgram& program : many)
        again.section(program.pmtPid, test::pmt(program.programNumber, 0x0100, {}, {}), 188 * 2);
    const std::vector<ListedProgram> late = {{40000, 0x1000, 188 * 3}, {40001, 0x001E, 188 * 3}};
    many.insert(many.end(), late.begin(), late.end());
    for (int round = 0; round < 2; ++round) {
        again.listed(many);
        for (const ListedProgram& program : late)
            for (uint64_t repeat = 0; repeat < 2; ++repeat)
                again.section(program.pmtPid, test::pmt(program.programNumber, 0x0100, {}, {}), 188 * (4 + repeat));
        again.listed(std::vector<ListedProgram>(many.begin(), many.end() - 2));
    }
    again.monitor->endInput();
    EXPECT_EQ(again.monitor->takeSnapshot(), int(kMax));
    EXPECT_EQ(again.monitor->getSnapshotLeftOut().untimed, 4u);
}

// An input stopped before its end measures the stretches to where it stopped, and says so.
TEST(TableRepetitionMonitorTest, AStoppedInputSaysTheStretchEndsWhereTheScanStopped)
{
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        Monitor m;
        m.steady();
        m.section(0, longSection(0x00), 188);
        m.section(0, longSection(0x00), 188 + 100 * kMs);
        if (stopped)
            m.monitor->markInputStopped();
        m.clock.setPosition(188 + 2000 * kMs);
        const RepetitionSnapshotRecord& record = m.snapshot();
        EXPECT_TRUE(record.stoppedBeforeEnd);
        EXPECT_EQ(record.sinceLastMs, 1900u);
        EXPECT_EQ(record.endIsStop, stopped);
    }
}

// Which programs' PMTs came, as the end of a stopped input asks: a sound section of a program the
// PAT lists on that PID; not one whose only section failed its CRC, one on another PID, or one
// never sent.
TEST(TableRepetitionMonitorTest, APmtCameWhenASoundSectionOfTheListedProgramDid)
{
    Monitor m;
    m.steady();
    m.listed({{1, 0x1000, 188}, {2, 0x1000, 188}, {3, 0x1001, 188}, {4, 0x1002, 188}});
    m.section(0x1000, test::pmt(1, 0x0100, {}, {}), 188 * 2);
    m.section(0x1000, test::pmt(2, 0x0100, {}, {}), 188 * 3, 0);
    m.section(0x1002, test::pmt(3, 0x0100, {}, {}), 188 * 4);
    m.monitor->endInput();
    struct Case {
        uint16_t pid;
        uint16_t program;
        bool seen;
    };
    const Case cases[] = {{0x1000, 1, true}, {0x1000, 2, false}, {0x1001, 3, false}, {0x1002, 4, false}};
    for (const Case& c : cases)
        EXPECT_EQ(m.monitor->isPmtSectionSeen(c.pid, c.program), c.seen) << c.program;
}

TEST(TableRepetitionMonitorTest, ResetClearsEveryCountRecordAndWaitingSection)
{
    Monitor m;
    TableRepetitionMonitor& t = *m.monitor;
    m.steady();
    m.section(0, longSection(0x00), 188, 0);
    m.section(0, longSection(0x00), 188 + 700 * kMs);
    t.setPacketSize(204);
    t.countSyncLoss();
    t.countPidSection(0x44);
    t.updatePidMax(0x45, 3);
    t.updatePidMax(0x45, 2);
    t.countPointerFieldError();
    t.countPtsError();
    t.countEitPfError();
    EXPECT_EQ(t.getPidSectionMax(0x45), 3u);
    EXPECT_EQ(t.getPidSectionCount(0x44), 1u);
    EXPECT_EQ(t.getPidSectionTotal(), 1u);
    EXPECT_EQ(t.getPidSectionMax(0x2000), 0u);
    t.endInput();
    t.takeSnapshot();
    EXPECT_EQ(t.totalViolations(), 1u);
    t.markInputStopped();

    t.reset();
    EXPECT_EQ(t.getPacketSize(), 188);
    EXPECT_EQ(t.getSyncLossCount(), 0u);
    EXPECT_EQ(t.getCrcErrorCount(), 0u);
    EXPECT_EQ(t.getPointerFieldErrorCount(), 0u);
    EXPECT_EQ(t.getPtsErrorCount(), 0u);
    EXPECT_EQ(t.getEitPfErrorCount(), 0u);
    EXPECT_EQ(t.getPidSectionTotal(), 0u);
    EXPECT_EQ(t.getPidSectionCount(0x44), 0u);
    EXPECT_EQ(t.getPidSectionMax(0x45), 0u);
    EXPECT_EQ(t.totalViolations(), 0u);
    EXPECT_EQ(t.getSnapshotRecord(0), nullptr);
    // Sections still waiting for the clock go too: a scan never times the last one's sections.
    m.section(0, longSection(0x00), 188 + 800 * kMs);
    t.reset();
    m.section(0, longSection(0x00), 188 + 900 * kMs);
    m.section(0, longSection(0x00), 188 + 1300 * kMs);
    const RepetitionSnapshotRecord& record = m.snapshot();
    EXPECT_EQ(record.sections, 2u);
    EXPECT_EQ(record.maxMs, 400u);
    EXPECT_EQ(t.totalViolations(), 0u);
}

} // namespace
} // namespace orv
