// The PCR list and its histograms, with a fake PCR analyser, a made PID usage map and recording
// views.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TimingListFakes.h"
#include "engine/reports/lists/PcrListReport.h"
#include "model/RecordingViews.h"

namespace orv {
namespace {

using test::UsageSpec;
using Strings = std::vector<std::string>;

struct PcrListFixture {
    test::RecordingListView view;
    test::RecordingHistogramView histograms;
    test::FakePcrAnalyser analyser;
    test::FakeRepetitionMonitor monitor;
    StreamClock clock;
    std::unique_ptr<ListReport> report = newPcrListReport(&view, &histograms, &analyser, &monitor, &clock);

    // A PID with more than 5 PCRs whose intervals run from min to max ms.
    void pcrPid(uint16_t pid, uint32_t min, uint32_t max, uint32_t errors = 0, uint8_t regularity = 90,
                double deviation = 2.0, uint32_t repetitionErrors = 0)
    {
        PcrSummary s;
        s.repetitionErrors = repetitionErrors;
        s.pid = pid;
        s.pcrCount = 50;
        s.soundSteps = 49;
        s.minIntervalMs = min;
        s.maxIntervalMs = max;
        s.intervalErrors = errors;
        s.percentNearMode = regularity;
        s.deviationMs = deviation;
        analyser.summaries.push_back(s);
        analyser.withPcrs.insert(pid);
        analyser.intervals[pid] = {min, max};
    }
    void update(const PidUsageMap* usage)
    {
        ListReportInput input;
        input.pidUsage = usage;
        report->update(input);
    }
};

TEST(PcrListTest, ColumnsAndTheRowOfAProgramsPcrPid)
{
    PcrListFixture fx;
    EXPECT_EQ(fx.view.columns, (Strings{"Program", "PCR PID", "PCRs", "Interval", "PCR_error", "Comments"}));
    fx.pcrPid(0x0100, 40, 40);
    auto usage = test::makeUsage({{0x0100, "Program 3 PCR PID", false, false, true, {3}}});
    fx.update(usage.get());
    ASSERT_EQ(fx.view.rows.size(), 1u);
    const test::RecordedRow& row = fx.view.rows[0];
    EXPECT_EQ(row.cells, (Strings{"Program 3 PCR PID", "0x0100", "50", "40ms", "", "Normal Broadcast"}));
    EXPECT_EQ(row.key, 3u * 65536 + 0x100);
    EXPECT_EQ(row.key, 196864u);
    EXPECT_EQ(row.priority, 0);
    ASSERT_EQ(fx.histograms.calls.size(), 1u);
    EXPECT_EQ(fx.histograms.calls[0], "create PCR Interval Histogram Program 3 196864");
}

// The chart calls in the order the histogram view relies on.
TEST(PcrListTest, TheHistogramIsDrawnInTheViewsOrder)
{
    PcrListFixture fx;
    fx.pcrPid(0x0100, 40, 41);
    fx.analyser.intervals[0x100] = {40, 40, 40, 41};
    auto usage = test::makeUsage({{0x0100, "Program 3 PCR PID", false, false, true, {3}}});
    fx.update(usage.get());
    ASSERT_EQ(fx.histograms.charts.size(), 1u);
    EXPECT_EQ(fx.histograms.charts[0]->calls,
              (Strings{"title PCR Interval Histogram Program 3", "legend ms", "legendMin 40", "legendMax 41",
                       "intervals 10", "rangeMin 20", "rangeMax 82", "width 6", "yMax 4", "bin 0 0", "bin 1 0",
                       "bin 2 0", "bin 3 4", "bin 4 0", "bin 5 0", "bin 6 0", "bin 7 0", "bin 8 0", "bin 9 0",
                       "save"}));
    EXPECT_EQ(fx.view.rows[0].cells[3], "40-41ms");
}

TEST(PcrListTest, ASharedPcrPidGivesARowAndAChartPerProgramFromOneHistogram)
{
    PcrListFixture fx;
    fx.pcrPid(0x0200, 20, 40);
    auto usage = test::makeUsage({{0x0200, "Shared (2) PCR PID", false, false, true, {1, 2}}});
    fx.update(usage.get());
    ASSERT_EQ(fx.view.rows.size(), 2u);
    EXPECT_EQ(fx.view.rows[0].cells[0], "Program 1 shared PCR PID");
    EXPECT_EQ(fx.view.rows[1].cells[0], "Program 2 shared PCR PID");
    EXPECT_EQ(fx.view.rows[0].key, 65536u + 0x200);
    EXPECT_EQ(fx.view.rows[1].key, 131072u + 0x200);
    EXPECT_EQ(fx.view.rows[0].cells[3], "20-40ms");
    EXPECT_EQ(fx.histograms.calls, (Strings{"create PCR Interval Histogram Program 1 66048",
                                            "create PCR Interval Histogram Program 2 131584"}));
    EXPECT_EQ(fx.analyser.histogramsMade, 1);
}

// A PCR PID shared by more programs than the list shows each: a row and a chart for each of the
// first 64, then one row that counts the others.
TEST(PcrListTest, ProgramsSharingAPcrPidPastThoseListedAreCounted)
{
    struct Case {
        size_t programs;
        size_t rows;
        std::optional<Strings> last;
    };
    const Case cases[] = {
        {64, 64, std::nullopt},
        {65, 65, Strings{"and 1 more programs sharing this PCR PID, not listed", "0x0100", "-", "-", "-", ""}},
        {100, 65, Strings{"and 36 more programs sharing this PCR PID, not listed", "0x0100", "-", "-", "-", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programs);
        PcrListFixture fx;
        fx.pcrPid(0x0100, 40, 40);
        std::vector<uint16_t> programs(c.programs);
        for (size_t i = 0; i < c.programs; ++i)
            programs[i] = uint16_t(i + 1);
        auto usage = test::makeUsage({{0x0100, "Shared PCR PID", false, false, true, programs}});
        fx.update(usage.get());
        ASSERT_EQ(fx.view.rows.size(), c.rows);
        EXPECT_EQ(fx.view.rows[63].cells[0], "Program 64 shared PCR PID");
        EXPECT_EQ(fx.histograms.calls.size(), 64u);
        if (c.last) {
            EXPECT_EQ(fx.view.rows.back().cells, *c.last);
            EXPECT_EQ(fx.view.rows.back().priority, 0);
            EXPECT_EQ(fx.view.rows.back().key, pcrRowKey(PcrRowReason::SharedAbove, 0x0100));
        }
    }
}

TEST(PcrListTest, TheCommentLadder)
{
    struct Case {
        const char* name;
        uint16_t pid;
        std::vector<UsageSpec> usage;
        uint32_t errors;
        uint32_t repetitionErrors;
        uint8_t regularity;
        double deviation;
        const char* comment;
        const char* errorCell;
        bool red;
        uint32_t soundSteps = 49;
    };
    const UsageSpec pcrOf5{0x0300, "Program 5 PCR PID", false, false, true, {5}};
    const char* const cannotBeTimed = "PCRs cannot be timed: no step from one to the next is a clock's";
    const Case cases[] = {
        {"null PID", 0x1FFF, {{0x1FFF, "Program 5 PCR PID", false, false, true, {5}}}, 3, 3, 100, 0.0,
         "Illegal PCRs in Null Packets", "3", true},
        {"no usage record", 0x0300, {}, 0, 0, 90, 2.0, "Unexpected PCR no Program Association", "", true},
        {"not a PCR PID", 0x0300, {{0x0300, "MPEG-2 Video Program 5", false, false, false, {5}}}, 0, 0, 90, 2.0,
         "Unexpected PCR no Program Association", "", true},
        {"two PCR PIDs of one program", 0x0300,
         {pcrOf5, {0x0301, "Program 5 PCR PID", false, false, true, {5}}}, 0, 0, 90, 2.0,
         "Program has 2 PCR PIDs transmitted", "", true},
        {"accurate", 0x0300, {pcrOf5}, 0, 0, 100, 0.1, "Test Stream Accurate", "", false},
        // Every interval the same but over 100 ms: regular, and late every time.
        {"regular and late", 0x0300, {pcrOf5}, 1, 1, 100, 0.1, "Discontinunity without indicator", "1", true},
        {"discontinuity", 0x0300, {pcrOf5}, 1, 4, 100, 0.2, "Discontinunity without indicator", "1", true},
        // Every interval the same, over 40 ms and not over 100 ms: regular, and late every time.
        {"regular and over 40 ms", 0x0300, {pcrOf5}, 0, 99, 100, 0.0, "PCR repetition error (>40ms)", "99", true},
        {"over 40 ms", 0x0300, {pcrOf5}, 0, 5, 90, 2.0, "PCR repetition error (>40ms)", "5", true},
        {"normal", 0x0300, {pcrOf5}, 0, 0, 99, 0.0, "Normal Broadcast", "", false},
        // No step of its PCRs is a clock's (each a tick after the one before): however regular,
        // and whatever errors its steps counted.
        {"no sound step", 0x0300, {pcrOf5}, 0, 0, 100, 0.0, cannotBeTimed, "", true, 0},
        {"no sound step, late ones", 0x0300, {pcrOf5}, 3, 3, 90, 2.0, cannotBeTimed, "3", true, 0},
        {"one sound step", 0x0300, {pcrOf5}, 0, 0, 100, 0.0, "Test Stream Accurate", "", false, 1},
        {"no sound step, no program", 0x0300, {}, 0, 0, 100, 0.0, "Unexpected PCR no Program Association", "", true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcrListFixture fx;
        fx.pcrPid(c.pid, 30, 40, c.errors, c.regularity, c.deviation, c.repetitionErrors);
        fx.analyser.summaries.back().soundSteps = c.soundSteps;
        if (c.usage.size() > 1)
            fx.pcrPid(c.usage[1].pid, 30, 40);
        auto usage = test::makeUsage(c.usage);
        fx.update(usage.get());
        ASSERT_GE(fx.view.rows.size(), 1u);
        const test::RecordedRow& row = fx.view.rows[0];
        EXPECT_EQ(row.cells.back(), c.comment);
        EXPECT_EQ(row.priority, c.red ? 1 : 0);
        EXPECT_EQ(row.cells[4], c.errorCell);
    }
}

// A PID is the PCR PID of the programs whose PMTs name it, whatever else it carries: the rows read
// its program record, never the table record of the PMT it carries too (found first by the PID).
TEST(PcrListTest, APcrPidThatCarriesAPmtIsThePcrPidOfTheProgramsThatNameIt)
{
    const UsageSpec pmtOf2{0x0200, "Program 2 PMT", true};
    struct Case {
        const char* name;
        std::vector<UsageSpec> usage;
        std::vector<Strings> rows;
        std::vector<uint32_t> keys;
        bool red;
    };
    const Case cases[] = {
        {"named by programs 1 and 2",
         {pmtOf2, {0x0200, "Shared (2) PCR PID", false, false, true, {1, 2}}},
         {{"Program 1 shared PCR PID", "0x0200", "50", "40ms", "", "Normal Broadcast"},
          {"Program 2 shared PCR PID", "0x0200", "50", "40ms", "", "Normal Broadcast"}},
         {65536u + 0x200, 131072u + 0x200},
         false},
        {"named by program 2, whose PMT it carries",
         {pmtOf2, {0x0200, "Program 2 PCR PID", false, false, true, {2}}},
         {{"Program 2 PCR PID", "0x0200", "50", "40ms", "", "Normal Broadcast"}},
         {131072u + 0x200},
         false},
        {"named by no program",
         {pmtOf2},
         {{"Program 2 PMT", "0x0200", "50", "40ms", "", "Unexpected PCR no Program Association"}},
         {0x200},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcrListFixture fx;
        fx.pcrPid(0x0200, 40, 40);
        auto usage = test::makeUsage(c.usage);
        fx.update(usage.get());
        ASSERT_EQ(fx.view.rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(fx.view.rows[i].cells, c.rows[i]);
            EXPECT_EQ(fx.view.rows[i].key, c.keys[i]);
            EXPECT_EQ(fx.view.rows[i].priority, c.red ? 1 : 0);
        }
    }
}

// A PID whose PCRs cannot be timed has its row, with no interval and no chart: its spacing is no
// interval of a clock, and bars drawn from it would read as timed ones. So for every program that
// shares it.
TEST(PcrListTest, APidWhosePcrsCannotBeTimedHasNoIntervalAndNoChart)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> programs;
    };
    for (const Case& c : {Case{"its own", {3}}, Case{"shared", {1, 2}}}) {
        SCOPED_TRACE(c.name);
        PcrListFixture fx;
        fx.pcrPid(0x0100, 1, 1);
        fx.analyser.summaries.back().soundSteps = 0;
        auto usage = test::makeUsage({{0x0100, "Program 3 PCR PID", false, false, true, c.programs}});
        fx.update(usage.get());
        ASSERT_EQ(fx.view.rows.size(), c.programs.size());
        for (const test::RecordedRow& row : fx.view.rows) {
            EXPECT_EQ(Strings(row.cells.begin() + 1, row.cells.end()),
                      (Strings{"0x0100", "50", "-", "", "PCRs cannot be timed: no step from one to the next is a clock's"}));
            EXPECT_EQ(row.priority, 1);
        }
        EXPECT_TRUE(fx.histograms.calls.empty());
    }
}

TEST(PcrListTest, APcrPidOutsideTheMapIsNamedByItsPid)
{
    PcrListFixture fx;
    fx.pcrPid(0x0065, 40, 40);
    auto usage = test::makeUsage({});
    fx.update(usage.get());
    ASSERT_EQ(fx.view.rows.size(), 1u);
    EXPECT_EQ(fx.view.rows[0].cells[0], "PID 0x65");
    EXPECT_EQ(fx.view.rows[0].key, 0x65u);
    EXPECT_EQ(fx.view.rows[0].cells.back(), "Unexpected PCR no Program Association");
}

TEST(PcrListTest, DeclaredPcrPidsWithTooFewPcrsAndNoTimingSource)
{
    PcrListFixture fx;  // 0x0400 carried no PCR in a capture of unknown length
    auto usage = test::makeUsage({{0x0400, "Program 7 PCR PID", false, false, true, {7}},
                                  {0x0401, "MPEG-2 Video Program 7", false, false, false, {7}}});
    fx.update(usage.get());
    ASSERT_EQ(fx.view.rows.size(), 2u);
    EXPECT_EQ(fx.view.rows[0].cells, (Strings{"Program 7 PCR PID", "0x0400", "-", "-", "-", "PCRs not sent"}));
    EXPECT_EQ(fx.view.rows[0].priority, 1);
    EXPECT_EQ(fx.view.rows[1].cells, (Strings{"No Timing Source Found", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(fx.view.rows[1].priority, 0);
}

// In a capture too short to measure a byte rate in, a declared PCR PID without a PCR is "not sent"
// only when no PID of the capture carried one: PCRs on another PID show the capture ended within
// the period they repeat in.
TEST(PcrListTest, APidWithoutPcrsInACaptureOfUnknownLengthIsNotSentOnlyWhenNoPidCarriedOne)
{
    PcrListFixture fx;
    PcrSummary one;
    one.pid = 0x0100;
    one.pcrCount = 1;
    fx.analyser.few[0x0100] = one;
    auto usage = test::makeUsage({{0x0100, "Program 1 PCR PID", false, false, true, {1}},
                                  {0x0400, "Program 7 PCR PID", false, false, true, {7}}});
    fx.update(usage.get());
    ASSERT_EQ(fx.view.rows.size(), 2u);
    EXPECT_EQ(fx.view.rows[0].cells, (Strings{"Program 1 PCR PID", "0x0100", "1", "-", "", "1 PCR sent in the capture"}));
    EXPECT_EQ(fx.view.rows[1].cells,
              (Strings{"Program 7 PCR PID", "0x0400", "-", "-", "-", "No PCR sent in the capture"}));
    EXPECT_EQ(fx.view.rows[1].priority, 0);
}

// A declared PCR PID with 1 to 5 PCRs says how many the capture held, and is a timing source; one
// with none is "not sent" only once the capture went on for 100 ms after a PMT named it.
TEST(PcrListTest, WhatACaptureShowedOfAPcrPidWithFewOrNoPcrs)
{
    struct Case {
        const char* name;
        std::optional<PcrSummary> few;     // its PCRs, when any
        uint32_t streamRate;               // bytes per second; 0: unknown
        uint64_t bytesRouted;
        std::optional<uint64_t> namedAt;   // where a PMT named it
        Strings row;
        bool red;
    };
    auto pcrs = [](uint32_t count, uint32_t min, uint32_t max, uint32_t errors = 0, uint32_t repetitionErrors = 0) {
        PcrSummary s;
        s.pid = 0x0400;
        s.pcrCount = count;
        s.soundSteps = count - 1;  // each step an interval of a clock
        s.minIntervalMs = min;
        s.maxIntervalMs = max;
        s.intervalErrors = errors;
        s.repetitionErrors = repetitionErrors;
        return std::optional<PcrSummary>(s);
    };
    std::optional<PcrSummary> aTickApart = pcrs(2, 1, 1);
    aTickApart->soundSteps = 0;
    const std::string label = "Program 7 PCR PID";
    const Case cases[] = {
        {"4 PCRs in 0.13 s", pcrs(4, 34, 35), 1000000, 126000, 0,
         {label, "0x0400", "4", "34-35ms", "", "4 PCRs sent in the 0.12 s of the capture"}, false},
        {"one PCR, no rate", pcrs(1, 0, 0), 0, 109040, 0,
         {label, "0x0400", "1", "-", "", "1 PCR sent in the capture"}, false},
        {"3 PCRs far apart", pcrs(3, 2000, 2500, 2, 2), 1000000, 60000000, 0,
         {label, "0x0400", "3", "2000-2500ms", "2", "3 PCRs sent in the 60 s of the capture"}, true},
        {"2 PCRs 86 ms apart", pcrs(2, 86, 86, 0, 1), 1000000, 100000, 0,
         {label, "0x0400", "2", "86ms", "1", "2 PCRs sent in the 0.1 s of the capture"}, true},
        // No step of its PCRs is a clock's: no interval.
        {"2 PCRs a tick apart", aTickApart, 1000000, 100000, 0,
         {label, "0x0400", "2", "-", "", "2 PCRs sent in the 0.1 s of the capture"}, false},
        {"none for 1 s after the PMT", std::nullopt, 1000000, 1000000, 0,
         {label, "0x0400", "-", "-", "-", "PCRs not sent"}, true},
        {"none for 100 ms after the PMT", std::nullopt, 1000000, 1000000, 900000,
         {label, "0x0400", "-", "-", "-", "PCRs not sent"}, true},
        {"none in the 50 ms after the PMT", std::nullopt, 1000000, 1000000, 950000,
         {label, "0x0400", "-", "-", "-", "No PCR sent in the 0.05 s of the capture after its PMT"}, false},
        {"none, capture of unknown length", std::nullopt, 0, 1000000, 950000,
         {label, "0x0400", "-", "-", "-", "PCRs not sent"}, true},
        {"none in a capture of 50 ms", std::nullopt, 1000000, 50000, std::nullopt,
         {label, "0x0400", "-", "-", "-", "No PCR sent in the 0.05 s of the capture"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcrListFixture fx;
        if (c.few)
            fx.analyser.few[0x0400] = *c.few;
        if (c.streamRate != 0)
            test::runClock(fx.clock, c.streamRate, c.bytesRouted);
        else
            fx.clock.setPosition(c.bytesRouted);
        if (c.namedAt)
            fx.monitor.pcrPidNamedAt[0x0400] = *c.namedAt;
        auto usage = test::makeUsage({{0x0400, label, false, false, true, {7}}});
        fx.update(usage.get());
        ASSERT_GE(fx.view.rows.size(), 1u);
        EXPECT_EQ(fx.view.rows[0].cells, c.row);
        EXPECT_EQ(fx.view.rows[0].priority, c.red ? 1 : 0);
        // A PID with PCRs is a timing source.
        EXPECT_EQ(fx.view.rows.size(), c.few ? 1u : 2u);
        EXPECT_TRUE(fx.histograms.calls.empty());
    }
}

TEST(PcrListTest, NoRecordAtAllGivesNoTimingSourceFound)
{
    PcrListFixture fx;
    fx.update(nullptr);
    ASSERT_EQ(fx.view.rows.size(), 1u);
    EXPECT_EQ(fx.view.rows[0].cells, (Strings{"No Timing Source Found", "-", "-", "-", "-", "-"}));
}

// The PID the stream clock times the capture by has its row, also when no PMT names it and it
// carried too few PCRs for the figures: the list says what the timing source is. Other such PIDs
// are not listed, and without a time the list found no timing source.
TEST(PcrListTest, TheTimingSourceHasItsRowThoughNoPmtNamesIt)
{
    PcrListFixture fx;
    fx.clock.onPcr(0, 0x0051, 0, false);
    fx.clock.onPcr(90000, 0x0051, 34 * StreamClock::kTicksPerMs, false);
    fx.clock.setPosition(188000);  // 71 ms
    PcrSummary three;
    three.pid = 0x0051;
    three.pcrCount = 3;
    three.soundSteps = 2;
    three.minIntervalMs = 33;
    three.maxIntervalMs = 35;
    fx.analyser.few[0x0051] = three;
    PcrSummary jumped = three;  // its two PCRs were no interval
    jumped.pid = 0x0031;
    jumped.pcrCount = 2;
    jumped.soundSteps = 0;
    jumped.minIntervalMs = jumped.maxIntervalMs = 0;
    fx.analyser.few[0x0031] = jumped;
    fx.update(nullptr);
    ASSERT_EQ(fx.view.rows.size(), 1u);
    EXPECT_EQ(fx.view.rows[0].cells,
              (Strings{"PID 0x51", "0x0051", "3", "33-35ms", "",
                       "3 PCRs sent in the 0.07 s of the capture, no Program Association, timing source of the "
                       "capture"}));
    EXPECT_EQ(fx.view.rows[0].priority, 0);

    // Labelled by its use when the SI names one.
    PcrListFixture named;
    named.clock.onPcr(0, 0x0031, 0, false);
    named.clock.onPcr(90000, 0x0031, 34 * StreamClock::kTicksPerMs, false);
    named.clock.setPosition(188000);
    named.analyser.few[0x0031] = jumped;
    auto usage = test::makeUsage({{0x0031, "Program 2 H.264 AVC Video Stream", false, false, false, {2}}});
    named.update(usage.get());
    ASSERT_EQ(named.view.rows.size(), 1u);
    EXPECT_EQ(named.view.rows[0].cells,
              (Strings{"Program 2 H.264 AVC Video Stream", "0x0031", "2", "-", "",
                       "2 PCRs sent in the 0.07 s of the capture, no Program Association, timing source of the "
                       "capture"}));

    // No time: no timing source, whatever PIDs carried a PCR.
    PcrListFixture none;
    none.analyser.few[0x0051] = three;
    none.update(nullptr);
    ASSERT_EQ(none.view.rows.size(), 1u);
    EXPECT_EQ(none.view.rows[0].cells, (Strings{"No Timing Source Found", "-", "-", "-", "-", "-"}));
}

TEST(PcrListTest, WithoutAPcrViewNothingIsDrawn)
{
    test::RecordingHistogramView histograms;
    test::FakePcrAnalyser analyser;
    PcrSummary s;
    s.pid = 0x100;
    s.pcrCount = 10;
    analyser.summaries.push_back(s);
    analyser.intervals[0x100] = {40};
    auto report = newPcrListReport(nullptr, &histograms, &analyser, nullptr, nullptr);
    ListReportInput input;
    report->update(input);
    EXPECT_TRUE(histograms.calls.empty());
}

TEST(PcrListTest, APidWithoutHistogramIsHandledButNotWritten)
{
    PcrListFixture fx;
    fx.pcrPid(0x0100, 40, 40);
    fx.analyser.intervals.clear();
    fx.update(nullptr);
    EXPECT_TRUE(fx.view.rows.empty());
    EXPECT_TRUE(fx.histograms.calls.empty());
}

} // namespace
} // namespace orv
