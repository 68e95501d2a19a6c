// The PCR analyser from synthetic PCR packets at chosen positions, its statistics and histograms,
// the bytes between PCRs, and the "pcrs.txt" dump files byte for byte.

#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/PcrDumpWriter.h"
#include "engine/model/timing/PcrStatistics.h"

#include "engine/core/common/OutputFile.h"
#include "engine/core/common/PcrTimeline.h"
#include "engine/core/common/StreamClock.h"
#include "engine/core/common/OutputFolders.h"
#include "support/TsBuilder.h"
#include "core/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace orv {
namespace {

using test::Packet;
using test::PacketFields;

constexpr uint64_t kPacket = 188;

// An adaptation-only packet of the PID carrying the PCR base (90 kHz ticks) and extension.
Packet pcrPacket(uint16_t pid, uint64_t base90k, bool discontinuity = false, uint32_t extension = 0)
{
    PacketFields fields;
    fields.pid = pid;
    fields.hasPayload = false;
    fields.pcr = base90k * 300 + extension;
    fields.discontinuity = discontinuity;
    fields.continuityCounter = 0;
    return test::makePacket(fields);
}

// Feeds one PID: PCRs at the given base values, `gapPackets` packets apart, from `firstPacket`.
struct PcrFeeder {
    PcrAnalyser& analyser;
    uint16_t pid;
    uint64_t packetNumber = 1;
    uint64_t base = 0;
    uint32_t extension = 0;

    void first(uint64_t base90k)
    {
        base = base90k;
        feed(false);
    }
    // The next PCR `ms` milliseconds (or exactly `ticks90k`) and `gapPackets` packets later.
    void next(uint32_t ms, uint64_t gapPackets = 100, bool discontinuity = false)
    {
        nextTicks(uint64_t(ms) * 90, gapPackets, discontinuity);
    }
    void nextTicks(uint64_t ticks90k, uint64_t gapPackets = 100, bool discontinuity = false)
    {
        base = (base + ticks90k) & ((uint64_t(1) << 33) - 1);
        packetNumber += gapPackets;
        feed(discontinuity);
    }
    // The next PCR exactly ticks27M of the 27 MHz clock and `gapPackets` packets later.
    void nextClock(uint64_t ticks27M, uint64_t gapPackets = 100, bool discontinuity = false)
    {
        const uint64_t clock = base * 300 + extension + ticks27M;
        base = (clock / 300) & ((uint64_t(1) << 33) - 1);
        extension = uint32_t(clock % 300);
        packetNumber += gapPackets;
        feed(discontinuity);
    }
    void feed(bool discontinuity)
    {
        const Packet p = pcrPacket(pid, base, discontinuity, extension);
        ASSERT_EQ(analyser.onPacket(packetNumber * kPacket, pid, p.data(), 188), 0);
    }
};

TEST(PcrAnalyserTest, TwoPcrs40msApartGiveOneInterval)
{
    auto analyser = newPcrAnalyser(nullptr);
    PcrFeeder f{*analyser, 0x100};
    f.first(900000);
    f.next(40, 100);
    EXPECT_EQ(analyser->summarize(0x100)->averageBytes, 100u * 188);
    auto histogram = analyser->getIntervalHistogram(0x100);
    ASSERT_NE(histogram, nullptr);
    EXPECT_EQ(histogram->getMin(), 40u);
    EXPECT_EQ(histogram->getMax(), 40u);
    EXPECT_EQ(analyser->getIntervalHistogram(0x101), nullptr);
}

// A gap of 150 ms is an interval error without the indicator, and then the PID's spacing as well;
// with the indicator it is neither. Its bytes never count in the average between PCRs.
TEST(PcrAnalyserTest, GapOver100msCountsOnlyWithoutDiscontinuityIndicatorAndGivesNoAverage)
{
    for (bool indicator : {false, true}) {
        SCOPED_TRACE(indicator);
        auto analyser = newPcrAnalyser(nullptr);
        PcrFeeder f{*analyser, 0x200};
        f.first(0);
        f.next(150, 100, indicator);
        EXPECT_EQ(analyser->getIntervalErrors(0x200), indicator ? 0u : 1u);
        EXPECT_EQ(analyser->getTotalIntervalErrors(), indicator ? 0u : 1u);
        EXPECT_EQ(analyser->summarize(0x200)->averageBytes, 0u);
        auto histogram = analyser->getIntervalHistogram(0x200);
        ASSERT_NE(histogram, nullptr);
        EXPECT_EQ(histogram->getMax(), indicator ? 0u : 150u);
        EXPECT_EQ(histogram->getMaxCount(), indicator ? 0u : 1u);
    }
}

TEST(PcrAnalyserTest, APidCountsFromSixPcrs)
{
    for (int pcrs : {5, 6}) {
        SCOPED_TRACE(pcrs);
        auto analyser = newPcrAnalyser(nullptr);
        PcrFeeder f{*analyser, 0x30};
        f.first(1000);
        for (int i = 1; i < pcrs; ++i)
            f.next(40);
        EXPECT_EQ(analyser->hasPcrs(0x30), pcrs == 6);
        EXPECT_EQ(analyser->collect(), pcrs == 6 ? 1 : 0);
        const PcrSummary* summary = analyser->getRecord(0);
        ASSERT_EQ(summary != nullptr, pcrs == 6);
        if (summary != nullptr) {
            EXPECT_EQ(summary->pid, 0x30);
            EXPECT_EQ(summary->pcrCount, 6u);
            EXPECT_EQ(summary->modalIntervalMs, 40u);
            EXPECT_EQ(summary->percentNearMode, 100);
            EXPECT_EQ(summary->averageBytes, 100u * 188);
            EXPECT_EQ(summary->deviationMs, 0.0);
        }
        EXPECT_EQ(analyser->getRecord(1), nullptr);
    }
}

TEST(PcrAnalyserTest, TicksBelow45AreOneMillisecond)
{
    auto analyser = newPcrAnalyser(nullptr);
    PcrFeeder f{*analyser, 0x40};
    f.first(5000);
    f.nextTicks(88);  // 44 ticks of 45 kHz
    EXPECT_EQ(analyser->getIntervalHistogram(0x40)->getMin(), 1u);
}

TEST(PcrAnalyserTest, RefusesPacketsItCannotMeasure)
{
    auto analyser = newPcrAnalyser(nullptr);
    Packet p = pcrPacket(0x10, 1000);
    EXPECT_EQ(analyser->onPacket(188, 0x10, nullptr, 188), -1);
    EXPECT_EQ(analyser->onPacket(188, 0x10, p.data(), 11), -1);
    EXPECT_EQ(analyser->onPacket(188, 0x2000, p.data(), 188), -1);
    p[1] |= 0x80;  // transport_error_indicator
    EXPECT_EQ(analyser->onPacket(188, 0x10, p.data(), 188), -1);
    Packet noPcr = pcrPacket(0x10, 1000);
    noPcr[5] &= uint8_t(~0x10);
    EXPECT_EQ(analyser->onPacket(188, 0x10, noPcr.data(), 188), -1);
    EXPECT_EQ(analyser->getIntervalHistogram(0x10), nullptr);
}

TEST(PcrAnalyserTest, BaseWrapAndPositionsPast4GiBGiveTheRightIntervalAndBytes)
{
    auto analyser = newPcrAnalyser(nullptr);
    PcrFeeder f{*analyser, 0x101};
    f.packetNumber = (uint64_t(1) << 32) / 188 - 50;  // the next PCR lies past 2^32 bytes
    f.first((uint64_t(1) << 33) - 1800);               // 20 ms before the base wraps
    f.next(40, 100);
    EXPECT_EQ(analyser->summarize(0x101)->averageBytes, 100u * 188);
    EXPECT_EQ(analyser->getIntervalHistogram(0x101)->getMin(), 40u);
    EXPECT_EQ(analyser->getIntervalErrors(0x101), 0u);
}

// One step of a PID's PCRs: the milliseconds and packets from the PCR before, and whether it
// carries discontinuity_indicator.
struct PcrStep {
    uint32_t ms;
    uint64_t packets;
    bool discontinuity = false;
};

// count times step, then the steps after.
std::vector<PcrStep> steps(int count, PcrStep step, std::vector<PcrStep> after = {})
{
    std::vector<PcrStep> out(size_t(count), step);
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

// An analyser fed PID 0x100 from base 900000 with the steps.
std::unique_ptr<PcrAnalyser> fedWith(const std::vector<PcrStep>& steps)
{
    auto analyser = newPcrAnalyser(nullptr);
    PcrFeeder f{*analyser, 0x100};
    f.first(900000);
    for (const PcrStep& step : steps)
        f.next(step.ms, step.packets, step.discontinuity);
    return analyser;
}

// A PCR going backwards is a jump of nearly 2^33 ticks forwards: an interval error.
TEST(PcrAnalyserTest, PcrGoingBackwardsIsAnIntervalError)
{
    auto analyser = newPcrAnalyser(nullptr);
    PcrFeeder f{*analyser, 0x55};
    f.first(900000);
    f.nextTicks((uint64_t(1) << 33) - 3600);
    EXPECT_EQ(analyser->getIntervalErrors(0x55), 1u);
}

// What a PID's figures hold of its steps: every step of its spacing, however long, enters the
// interval figures, and one over 40 ms is a repetition error; a step over 100 ms without the
// indicator is an interval error. A step is no spacing when a discontinuity is signalled, when the
// clock goes back, or when it is far off the bytes between the PCRs at the rate the PID measured
// (or, before a second of measured intervals, longer than a second). The sound steps are those a
// clock makes: spacing, and not faster than any transport stream runs (a step of no time over a
// packet is none).
TEST(PcrAnalyserTest, TheFiguresOfAPidDescribeItsSpacing)
{
    using Step = PcrStep;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        uint32_t min, max, mode, intervalErrors, repetitionErrors, soundSteps;
    };
    const Case cases[] = {
        {"40 ms", steps(10, {40, 100}), 40, 40, 40, 0, 0, 10},
        {"41 ms is late", steps(10, {41, 100}), 41, 41, 41, 0, 10, 10},
        {"every 100 ms", steps(10, {100, 250}), 100, 100, 100, 0, 10, 10},
        // About 190 ms apart but once 0.3 ms: the figures show both, not the one short interval.
        {"every 190 ms", steps(1, {0, 1}, steps(8, {190, 475})), 1, 190, 190, 8, 8, 8},
        {"a late PCR", steps(5, {40, 100}, {{150, 375}, {40, 100}}), 40, 150, 40, 1, 1, 7},
        {"a signalled discontinuity", steps(5, {40, 100}, {{150, 375, true}, {40, 100}}), 40, 40, 40, 0, 0, 6},
        {"five seconds with no measured second", steps(5, {40, 100}, {{5000, 100}}), 40, 40, 40, 1, 0, 5},
        // After a second of 40 ms: a 5 s step over the bytes of 40 ms is the clock jumping (the
        // PCRs after it go on from it: a run of them as long as the clock holds one), a 190 ms step
        // over the bytes of 190 ms is a late PCR.
        {"a jump of the clock", steps(30, {40, 100}, steps(1, {5000, 100}, steps(int(PcrTimeline::kMaxRun) - 1, {40, 100}))), 40,
         40, 40, 1, 0, uint32_t(30 + PcrTimeline::kMaxRun - 1)},
        {"a stall of the multiplex", steps(30, {40, 100}, {{190, 475}, {40, 100}}), 40, 190, 40, 1, 1, 32},
        // Each PCR repeated in the next packet: the repeats are no step of a clock.
        {"each repeated", {{40, 99}, {0, 1}, {40, 99}, {0, 1}, {40, 99}, {0, 1}}, 1, 40, 1, 0, 0, 3},
        {"all repeats", steps(10, {0, 10}), 1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<PcrAnalyser> analyser = fedWith(c.steps);
        const std::optional<PcrSummary> summary = analyser->summarize(0x100);
        ASSERT_TRUE(summary.has_value());
        EXPECT_EQ(summary->pcrCount, c.steps.size() + 1);
        EXPECT_EQ(summary->minIntervalMs, c.min);
        EXPECT_EQ(summary->maxIntervalMs, c.max);
        EXPECT_EQ(summary->modalIntervalMs, c.mode);
        EXPECT_EQ(summary->intervalErrors, c.intervalErrors);
        EXPECT_EQ(summary->repetitionErrors, c.repetitionErrors);
        EXPECT_EQ(summary->soundSteps, c.soundSteps);
        EXPECT_EQ(analyser->getTotalRepetitionErrors(), c.repetitionErrors);
        EXPECT_EQ(analyser->getIntervalHistogram(0x100)->getMax(), c.max);
    }

    // The clock going back is no spacing.
    auto back = newPcrAnalyser(nullptr);
    PcrFeeder b{*back, 0x55};
    b.first(900000);
    b.next(40);
    b.nextTicks((uint64_t(1) << 33) - 3600);
    EXPECT_EQ(back->summarize(0x55)->maxIntervalMs, 40u);
    EXPECT_EQ(back->summarize(0x55)->intervalErrors, 1u);
}

// A PCR with discontinuity_indicator starts a new time base however soon it comes: the step to it
// is no interval (neither in the figures nor in the bytes between PCRs), whether the new base lies 30 ms, 2 ms
// or nothing after the PCR before it, or its packet came at any distance.
TEST(PcrAnalyserTest, APcrWithTheDiscontinuityIndicatorIsNoIntervalHoweverSoonItComes)
{
    struct Case {
        const char* name;
        PcrStep signalled;
    };
    const Case cases[] = {
        {"30 ms after, over the bytes of 40 ms", {30, 100, true}},
        {"30 ms after, over its own bytes", {30, 75, true}},
        {"2 ms after", {2, 100, true}},
        {"the same PCR", {0, 100, true}},
        {"in the next packet", {30, 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every step 40 ms over 100 packets but the signalled one, two after it: the average bytes
        // would hold the signalled one's, if it took them.
        const std::unique_ptr<PcrAnalyser> analyser =
            fedWith(steps(5, {40, 100}, steps(1, c.signalled, steps(2, {40, 100}))));
        const std::optional<PcrSummary> summary = analyser->summarize(0x100);
        ASSERT_TRUE(summary.has_value());
        EXPECT_EQ(summary->pcrCount, 9u);
        EXPECT_EQ(summary->minIntervalMs, 40u);
        EXPECT_EQ(summary->maxIntervalMs, 40u);
        EXPECT_EQ(summary->intervalErrors, 0u);
        EXPECT_EQ(summary->repetitionErrors, 0u);
        EXPECT_EQ(summary->averageBytes, 100u * 188);
    }
}

// The limits hold to the tick of the 27 MHz clock: "more than 40 ms" and "more than 100 ms", the
// extension included, across the wrap of the clock. The milliseconds shown are whole ones.
TEST(PcrAnalyserTest, TheLimitsAreComparedInClockTicks)
{
    constexpr uint64_t kMs = 27000;
    struct Case {
        const char* name;
        uint64_t ticks;  // 27 MHz, between consecutive PCRs
        uint32_t shownMs, repetitionErrors, intervalErrors;
    };
    const Case cases[] = {
        {"40 ms", 40 * kMs, 40, 0, 0},
        {"40 ms and one tick", 40 * kMs + 1, 40, 10, 0},
        {"40.9 ms", 40 * kMs + 900 * 27, 40, 10, 0},
        {"100 ms", 100 * kMs, 100, 10, 0},
        {"100 ms and one tick", 100 * kMs + 1, 100, 10, 10},
        {"100.98 ms", 100 * kMs + 980 * 27, 100, 10, 10},
    };
    for (const bool acrossTheWrap : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (acrossTheWrap ? ", across the wrap" : ""));
            auto analyser = newPcrAnalyser(nullptr);
            PcrFeeder f{*analyser, 0x100};
            // The largest clock value, 2^33 x 300 - 1: the next PCR wraps.
            if (acrossTheWrap)
                f.base = (uint64_t(1) << 33) - 1, f.extension = 299, f.feed(false);
            else
                f.first(900000);
            for (int i = 0; i < 10; ++i)
                f.nextClock(c.ticks, 250);
            const std::optional<PcrSummary> summary = analyser->summarize(0x100);
            ASSERT_TRUE(summary.has_value());
            EXPECT_EQ(summary->minIntervalMs, c.shownMs);
            EXPECT_EQ(summary->maxIntervalMs, c.shownMs);
            EXPECT_EQ(summary->repetitionErrors, c.repetitionErrors);
            EXPECT_EQ(analyser->getRepetitionErrors(0x100), c.repetitionErrors);
            EXPECT_EQ(analyser->getTotalRepetitionErrors(), c.repetitionErrors);
            EXPECT_EQ(summary->intervalErrors, c.intervalErrors);
        }
    }
    auto none = newPcrAnalyser(nullptr);
    EXPECT_EQ(none->getRepetitionErrors(0x100), 0u);
    EXPECT_EQ(none->getRepetitionErrors(0x2000), 0u);
}

// The stream's rate counts the clock to the tick: 100 packets in 40 ms and 150 ticks of 27 MHz,
// which the base alone would call 40 ms.
TEST(PcrAnalyserTest, TheStreamRateCountsTheExtension)
{
    const uint32_t rate = uint32_t(uint64_t(100) * 188 * 27000000 / (40 * 27000 + 150));
    EXPECT_EQ(rate, 469934u);
    // The stream clock, which gives the stream its rate.
    StreamClock clock;
    clock.onPcr(0, 0x100, 0, false);
    clock.onPcr(100 * 188, 0x100, 40 * 27000 + 150, false);
    clock.setPosition(100 * 188);
    EXPECT_EQ(clock.byteRate(), std::optional<uint64_t>(rate));
}

// Any PID that carried a PCR can be summarised, however few it carried; one without none.
TEST(PcrAnalyserTest, APidWithFewPcrsIsSummarised)
{
    auto analyser = newPcrAnalyser(nullptr);
    PcrFeeder f{*analyser, 0x6E};
    f.first(1000);
    ASSERT_TRUE(analyser->summarize(0x6E).has_value());
    EXPECT_EQ(analyser->summarize(0x6E)->pcrCount, 1u);
    EXPECT_EQ(analyser->summarize(0x6E)->maxIntervalMs, 0u);
    f.next(35);
    f.next(35);
    EXPECT_EQ(analyser->summarize(0x6E)->pcrCount, 3u);
    EXPECT_EQ(analyser->summarize(0x6E)->maxIntervalMs, 35u);
    EXPECT_FALSE(analyser->hasPcrs(0x6E));
    EXPECT_EQ(analyser->collect(), 0);
    EXPECT_FALSE(analyser->summarize(0x6F).has_value());
    EXPECT_FALSE(analyser->summarize(0x2000).has_value());
}

TEST(PcrStatisticsTest, ModeSpreadAndHistogramOfATableOfIntervals)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> intervals;
        uint32_t mode, min, max;
        uint8_t percentNearMode;
        uint32_t lower, upper, width;
        std::vector<uint32_t> bins;  // the ten counts
    };
    const Case cases[] = {
        {"40 40 40 41", {40, 40, 40, 41}, 40, 40, 41, 100, 20, 82, 6, {0, 0, 0, 4, 0, 0, 0, 0, 0, 0}},
        {"all 1 ms", {1, 1, 1}, 1, 1, 1, 100, 0, 2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // A lower bound below 5 becomes 0 once the width was taken from it: 4..39 by 3.
        {"8 and 20", {8, 20, 20}, 20, 8, 20, 66, 0, 40, 3, {0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"equal counts take the shortest", {30, 50}, 30, 30, 50, 50, 15, 100, 8, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcrStatistics statistics;
        for (uint32_t v : c.intervals)
            statistics.add(v);
        EXPECT_EQ(statistics.getMode(), c.mode);
        EXPECT_EQ(statistics.getMin(), c.min);
        EXPECT_EQ(statistics.getMax(), c.max);
        EXPECT_EQ(statistics.percentNear(statistics.getMode(), 1), c.percentNearMode);
        auto histogram = statistics.makeHistogram();
        EXPECT_EQ(histogram->getLower(), c.lower);
        EXPECT_EQ(histogram->getUpper(), c.upper);
        EXPECT_EQ(histogram->getBinWidth(), c.width);
        EXPECT_EQ(histogram->getBinCount(), 10);
        uint32_t largest = 0;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(histogram->getBin(i), c.bins[size_t(i)]) << "bin " << i;
            largest = std::max(largest, c.bins[size_t(i)]);
        }
        EXPECT_EQ(histogram->getMaxCount(), largest);
        EXPECT_EQ(histogram->getBin(10), 0u);
    }
}

// Intervals over 100 ms are counted as exactly as the short ones; past the kept values a new one
// joins the nearest, and the longest stays the longest.
TEST(PcrStatisticsTest, LongIntervalsAreCountedAndBounded)
{
    PcrStatistics statistics;
    for (uint32_t v : {190u, 40u, 190u, 189u, 5000u})
        statistics.add(v);
    EXPECT_EQ(statistics.total(), 5u);
    EXPECT_EQ(statistics.getMin(), 40u);
    EXPECT_EQ(statistics.getMax(), 5000u);
    EXPECT_EQ(statistics.getMode(), 190u);
    EXPECT_EQ(statistics.percentNear(190, 1), 60);
    EXPECT_GT(statistics.getStandardDeviation(), 0.0);
    PcrStatistics full;
    for (uint32_t k = 0; k < PcrStatistics::kMaxLongValues; ++k)
        full.add(1000 + 10 * k);
    for (int i = 0; i < 4; ++i)
        full.add(1016);  // the nearest kept value is 1020, not 1010
    EXPECT_EQ(full.getMode(), 1020u);
    full.add(900000);  // past the longest: the longest moves up
    EXPECT_EQ(full.total(), PcrStatistics::kMaxLongValues + 5);
    EXPECT_EQ(full.getMax(), 900000u);
    EXPECT_EQ(full.getMin(), 1000u);
    full.reset();
    EXPECT_EQ(full.total(), 0u);
    EXPECT_EQ(full.getMax(), 0u);
}

TEST(PcrStatisticsTest, DeviationIsNeverNaN)
{
    PcrStatistics statistics;
    EXPECT_EQ(statistics.getStandardDeviation(), 0.0);
    EXPECT_EQ(statistics.percentWithinDeviation(), 0);
    statistics.add(40);
    EXPECT_EQ(statistics.getStandardDeviation(), 0.0);  // a single interval
    EXPECT_EQ(statistics.percentWithinDeviation(), 100);
    for (int i = 0; i < 1000; ++i)
        statistics.add(40);
    EXPECT_EQ(statistics.getStandardDeviation(), 0.0);
    statistics.add(42);
    EXPECT_FALSE(std::isnan(statistics.getStandardDeviation()));
    EXPECT_GT(statistics.getStandardDeviation(), 0.0);
    PcrStatistics spread;  // 20 and 40, twice each: sample deviation sqrt(400/3)
    for (uint32_t v : {20, 40, 20, 40})
        spread.add(v);
    EXPECT_NEAR(spread.getStandardDeviation(), std::sqrt(400.0 / 3), 1e-9);
    EXPECT_EQ(spread.percentWithinDeviation(), 100);
}

// A reset forgets every PID's measurements; the PIDs measure afresh after it.
TEST(PcrAnalyserTest, ResetForgetsEveryPid)
{
    auto analyser = newPcrAnalyser(nullptr);
    PcrFeeder a{*analyser, 0x300};
    PcrFeeder b{*analyser, 0x200};
    a.first(0);
    b.first(0);
    b.next(40, 50);
    a.next(40, 100);
    a.next(40, 100);
    b.next(40, 50);
    EXPECT_EQ(analyser->summarize(0x200)->averageBytes, 50u * 188);

    analyser->reset();
    EXPECT_EQ(analyser->summarize(0x200), std::nullopt);
    EXPECT_EQ(analyser->summarize(0x300), std::nullopt);
    PcrFeeder c{*analyser, 0x300};
    c.first(0);
    c.next(40, 100);
    EXPECT_EQ(analyser->summarize(0x300)->pcrCount, 2u);
    EXPECT_EQ(analyser->summarize(0x300)->averageBytes, 100u * 188);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

constexpr const char* kHeader =
    "-----------------------------------------\n"
    "TS Byte Index\tPCR-Base\tPCR Extension\n"
    "-----------------------------------------\n\n";

struct DumpFixture {
    test::TempFolder temp;
    OutputFolders folders;
    std::unique_ptr<PcrAnalyser> analyser;
    DumpFixture()
    {
        folders.setDemultiplexedFolder(temp.path().c_str());
        analyser = newPcrAnalyser(&folders);
    }
    std::string dumpPath(uint16_t pid) const
    {
        char tail[64];
        std::snprintf(tail, sizeof tail, "/in.ts/PCR/pid0x%x/pcrs.txt", pid);
        return temp.path() + tail;
    }
};

TEST(PcrDumpTest, FileHoldsTheHeaderAndOneRowPerPcrAfterTheFirst)
{
    DumpFixture fx;
    fx.analyser->beginDump("/captures/in.ts");
    PcrFeeder f{*fx.analyser, 0x100};
    f.packetNumber = (uint64_t(1) << 32) / 188 + 10;  // indices above 2^32
    f.first((uint64_t(1) << 33) - 1 - 3600);
    f.next(40, 100);                                  // the largest base, 2^33 - 1
    const Packet withExtension = pcrPacket(0x100, 1800, false, 299);
    f.packetNumber += 100;
    ASSERT_EQ(fx.analyser->onPacket(f.packetNumber * 188, 0x100, withExtension.data(), 188), 0);
    fx.analyser->endDump();

    const uint64_t second = ((uint64_t(1) << 32) / 188 + 110) * 188;
    const std::string expected = std::string(kHeader) + std::to_string(second) + "\t8589934591\t0\n" +
                                 std::to_string(second + 100 * 188) + "\t1800\t299\n";
    EXPECT_EQ(readFile(fx.dumpPath(0x100)), expected);
}

TEST(PcrDumpTest, NothingIsWrittenWhileDisabledOrWithoutADemultiplexedFolder)
{
    {
        struct Reporter final : OutputFailureReporter {
            int reports = 0;
            void fileNotWritten(std::string_view, std::string_view) override { ++reports; }
        } reporter;
        connectOutputFailureReporter(&reporter);
        OutputFolders none;  // no folder set: nothing is opened, nothing is reported
        auto analyser = newPcrAnalyser(&none);
        analyser->beginDump("/zz-no-folder.ts");
        PcrFeeder f{*analyser, 0x100};
        f.first(0);
        f.next(40);
        analyser->endDump();
        disconnectOutputFailureReporter(&reporter);
        EXPECT_FALSE(std::filesystem::exists("/zz-no-folder.ts"));
        EXPECT_EQ(reporter.reports, 0);
    }
    DumpFixture fx;
    PcrFeeder f{*fx.analyser, 0x100};
    f.first(0);
    f.next(40);
    EXPECT_FALSE(std::filesystem::exists(fx.temp.path() + "/in.ts"));
    fx.analyser->beginDump("in.ts");
    fx.analyser->endDump();
    f.next(40);
    EXPECT_FALSE(std::filesystem::exists(fx.dumpPath(0x100)));
}

TEST(PcrDumpTest, AFileThatCannotBeOpenedIsTriedOncePerInput)
{
    DumpFixture fx;
    // A file where the PID's folder is made: neither the folder nor the file can be.
    const std::string blocker = fx.temp.path() + "/in.ts/PCR";
    std::filesystem::create_directories(fx.temp.path() + "/in.ts");
    std::ofstream(blocker) << "in the way";
    fx.analyser->beginDump("in.ts");
    PcrFeeder f{*fx.analyser, 0x100};
    f.first(0);
    f.next(40);
    std::filesystem::remove(blocker);
    f.next(40);
    EXPECT_FALSE(std::filesystem::exists(fx.dumpPath(0x100)));
    fx.analyser->endDump();
    fx.analyser->beginDump("in.ts");  // the next input tries again
    f.next(40);
    fx.analyser->endDump();
    EXPECT_EQ(readFile(fx.dumpPath(0x100)), std::string(kHeader) + std::to_string(f.packetNumber * 188) + "\t" +
                                                std::to_string(f.base) + "\t0\n");
}

size_t openDescriptors()
{
    size_t n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++n;
        closedir(dir);
    }
    return n;
}

TEST(PcrDumpTest, PcrsOnThousandsOfPidsKeepTheOpenFilesBounded)
{
    DumpFixture fx;
    fx.analyser->beginDump("in.ts");
    const size_t before = openDescriptors();
    constexpr uint16_t kPids = 2000;
    std::vector<PcrFeeder> feeders;
    for (uint16_t pid = 0; pid < kPids; ++pid)
        feeders.push_back(PcrFeeder{*fx.analyser, uint16_t(0x20 + pid)});
    for (auto& f : feeders)
        f.first(0);
    for (int round = 0; round < 2; ++round)
        for (auto& f : feeders)
            f.next(40, 1);
    EXPECT_LE(openDescriptors(), before + PcrDumpWriter::kMaxOpenFiles);
    {
        std::ofstream other(fx.temp.path() + "/other.txt");
        EXPECT_TRUE(other.is_open());
    }
    fx.analyser->endDump();
    EXPECT_EQ(openDescriptors(), before);
    // Files closed and opened again keep every row.
    for (uint16_t pid : {uint16_t(0x20), uint16_t(0x20 + kPids / 2), uint16_t(0x20 + kPids - 1)}) {
        const std::string text = readFile(fx.dumpPath(pid));
        EXPECT_EQ(text.rfind(kHeader, 0), 0u);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 2) << pid;
    }
}

} // namespace
} // namespace orv
