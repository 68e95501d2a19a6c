// The stream clock fed PCRs at chosen positions: the reference PID it chooses, the time it gives a
// position between, before and after the reference's PCRs, the steps it bridges, the rate and
// length of the whole capture, and the PCR fields of real packets.

#include "engine/core/common/StreamClock.h"

#include "engine/core/common/ClockCandidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/TsBuilder.h"

namespace orv {
namespace {

constexpr uint64_t kTicksPerMs = StreamClock::kTicksPerMs;
constexpr uint64_t kPacket = StreamClock::kPacketBytes;

// One PID's PCRs, fed from position 0 (or where it is put) and a PCR value.
struct PcrFeed {
    StreamClock& clock;
    uint16_t pid;
    uint64_t position = 0;
    uint64_t pcr = 0;

    void first() { clock.onPcr(position, pid, pcr, false); }
    // The next PCR `ticks` later (modulo the PCR's wrap; a value past half of it goes back) and
    // `bytes` on.
    void next(uint64_t ticks, uint64_t bytes, bool discontinuity = false)
    {
        pcr = (pcr + ticks) % StreamClock::kPcrModulo;
        position += bytes;
        clock.onPcr(position, pid, pcr, discontinuity);
    }
    void nextMs(uint64_t ms, uint64_t bytes, bool discontinuity = false) { next(ms * kTicksPerMs, bytes, discontinuity); }
};

std::optional<int64_t> ms(std::optional<int64_t> ticks)
{
    return ticks ? std::optional<int64_t>(*ticks / int64_t(kTicksPerMs)) : std::nullopt;
}

// The rate of a capture is the bytes over the time of the stream its reference's PCRs time, from
// the first to the last: steps the reference does not time by its PCRs (a signalled
// discontinuity, a jump far off the bytes, the clock going back) are bridged at the rate of its
// last sound step, so a stream whose rate varies has the rate of the whole, not of its last few
// intervals.
TEST(StreamClock, TheRateOfTheWholeCapture)
{
    struct Step {
        int64_t ms;  // a negative step goes back
        uint64_t packets;
        bool discontinuity = false;
    };
    const auto repeat = [](int count, Step step, std::vector<Step> after = {}) {
        std::vector<Step> out(size_t(count), step);
        out.insert(out.end(), after.begin(), after.end());
        return out;
    };
    struct Case {
        const char* name;
        uint64_t firstPcr;  // ticks
        std::vector<Step> steps;
        uint64_t bytesPerSecond;
    };
    const uint64_t nearTheWrap = StreamClock::kPcrModulo - 20 * kTicksPerMs;
    const Case cases[] = {
        {"steady", 0, {{40, 100}, {40, 100}, {40, 100}}, 100 * 188 * 25},
        // 1 s at 200 packets per 40 ms, then 0.2 s at 100: 5500 packets in 1.2 s. The last five
        // intervals alone would give little more than half the rate.
        {"slower at the end", 0, repeat(25, {40, 200}, repeat(5, {40, 100})), 5500 * 188 * 1000 / 1200},
        // The 5 s of a signalled discontinuity are the 7000 packets across it at the rate before it.
        {"a discontinuity", 0, {{40, 100}, {5000, 7000, true}, {40, 100}}, 100 * 188 * 25},
        {"the clock going back", 0, {{40, 100}, {-1000, 100}, {40, 100}}, 100 * 188 * 25},
        // Once a second is measured, a step far off its bytes is a jump of the clock.
        {"a jump", 0, repeat(30, {40, 100}, {{5000, 100}, {40, 100}}), 100 * 188 * 25},
        {"across the wrap of the PCR", nearTheWrap, {{40, 100}, {40, 100}}, 100 * 188 * 25},
        // A step of 20 ms over 10 packets after 100 of 20 ms over 20, then a signalled
        // discontinuity 201 packets on: those are bridged at the rate the sound steps measured
        // (2,020 ms over 2,010 packets: 202 ms), not at the 2 ms a packet of the step before.
        {"a discontinuity after a step at another rate", 0,
         repeat(100, {20, 20}, repeat(1, {20, 10}, repeat(1, {5000, 201, true}, repeat(50, {20, 20})))),
         3211 * 188 * 1000 / 3222},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamClock clock;
        PcrFeed feed{clock, 0x0100, 0, c.firstPcr};
        feed.first();
        for (const Step& step : c.steps) {
            const uint64_t ticks = step.ms >= 0 ? uint64_t(step.ms) * kTicksPerMs
                                                : StreamClock::kPcrModulo - uint64_t(-step.ms) * kTicksPerMs;
            feed.next(ticks, step.packets * kPacket, step.discontinuity);
        }
        clock.setPosition(feed.position);
        EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0100));
        EXPECT_EQ(clock.byteRate(), std::optional<uint64_t>(c.bytesPerSecond));
    }
}

// Between two PCRs of the reference a position's time is interpolated from the bytes; before its
// first PCR it runs at the rate of its first step, after its last at the rate of its last step.
// The stream's rate changes from one step to the next; the PCRs after the step far off the bytes
// go on from it (it is no stray).
TEST(StreamClock, APositionIsTimedBetweenThePcrsAroundIt)
{
    StreamClock clock;
    PcrFeed feed{clock, 0x0100, 100000, 0};
    feed.first();
    feed.nextMs(100, 100000);  // 1000 bytes a millisecond
    feed.nextMs(100, 400000);  // 4000
    for (size_t step = 1; step < PcrTimeline::kMaxRun; ++step)
        feed.nextMs(50, 50000);  // 1000
    struct Case {
        uint64_t position;
        int64_t ms;
    };
    const Case cases[] = {
        {100000, 0},   {150000, 50},  {200000, 100}, {400000, 150}, {600000, 200},
        {625000, 225}, {650000, 250}, {0, -100},     {50000, -50},
        // Past the last PCR: 1000 bytes a millisecond, as in its last step (not the 2200 of all).
        {1750000, 1350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(ms(clock.ticksAt(c.position)), std::optional<int64_t>(c.ms));
    }
    EXPECT_EQ(clock.msBetween(150000, 400000), std::optional<uint64_t>(100));
    EXPECT_EQ(clock.msBetween(400000, 150000), std::optional<uint64_t>(0)) << "never negative";
    clock.setPosition(650000);
    EXPECT_EQ(clock.captureMs(), std::optional<uint64_t>(350));
    EXPECT_EQ(clock.msSince(200000), std::optional<uint64_t>(150));
    // The rate is that of the bytes in the time the PCRs time (550000 in the first 250 ms, then
    // 1000 a millisecond): the bytes before the first, timed at the rate of one step, play no part.
    constexpr uint64_t kLaterMs = 50 * (PcrTimeline::kMaxRun - 2);
    EXPECT_EQ(clock.byteRate(), std::optional<uint64_t>((550000 + 1000 * kLaterMs) * 1000 / (250 + kLaterMs)));
}

// The PIDs a PMT named as PCR PID, as the clock asks for them.
StreamClock::PcrPidNamed namedPids(std::set<uint16_t> pids)
{
    return [pids = std::move(pids)](uint16_t pid) {
        return pids.count(pid) != 0 ? std::optional<PcrPidNaming>(PcrPidNaming{}) : std::nullopt;
    };
}

// Steps of `bytes` of a feed until its next one covers the stream the clock waits for before it
// chooses (from `first`, the position of the PID's first PCR): the clock has not chosen yet.
void feedUntilTheWait(PcrFeed& feed, uint64_t first, uint64_t ms, uint64_t bytes)
{
    while (feed.position + bytes - first < ClockCandidates::kChoiceWaitBytes) {
        feed.nextMs(ms, bytes);
        ASSERT_EQ(feed.clock.settledPosition(), std::nullopt) << feed.position;
    }
}

// The reference is the PCR PID a PMT names, ranked first from its first sound step and chosen at
// its PCR that covers the stream the clock waits for: not a PID whose PCRs came first, nor one with
// more of them. A first step that jumps, or that signals a discontinuity, starts no time of a PID.
// Once chosen, the other PIDs' PCRs play no part.
TEST(StreamClock, TheReferenceIsThePcrPidAPmtNames)
{
    StreamClock clock;
    clock.setPcrPidNamed(namedPids({0x0200}));
    PcrFeed stray{clock, 0x0030};
    PcrFeed signalled{clock, 0x0031, 500};
    PcrFeed other{clock, 0x0100, 600};
    PcrFeed named{clock, 0x0200, 1000, 27000000};
    stray.first();
    signalled.first();
    other.first();
    named.first();
    stray.nextMs(5000, 1000);          // 5 s over a few packets: a jump
    signalled.nextMs(40, 1000, true);  // a new time base
    EXPECT_EQ(clock.referencePid(), std::nullopt);
    EXPECT_EQ(clock.ticksAt(1000), std::nullopt);
    for (int i = 0; i < 3; ++i)
        other.nextMs(40, 40000);
    // Until the named PID has a sound step, the PID with the most sound steps times the stream.
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0100));
    named.nextMs(40, 40000);
    // From its first sound step the named PID times the stream, and nothing is settled until it
    // is chosen.
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
    feedUntilTheWait(named, 1000, 40, 40000);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
    named.nextMs(40, 40000);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
    EXPECT_EQ(clock.settledPosition(), std::optional<uint64_t>(named.position));
    stray.nextMs(40, 100000);  // sound steps now, of a PID that plays no part
    stray.nextMs(40, 100000);
    other.nextMs(40, 200000);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
    EXPECT_EQ(ms(clock.ticksAt(41000)), std::optional<int64_t>(40));
    EXPECT_EQ(ms(clock.ticksAt(named.position + 80000)), std::optional<int64_t>(int64_t(named.position + 79000) / 1000))
        << "at the reference's rate, not 0x0030's";

    // A PCR_PID of 0x1FFF names no PID (the program has no PCR): PCRs in null packets are never
    // chosen for it.
    StreamClock nulls;
    nulls.setPcrPidNamed(namedPids({0x1FFF}));
    PcrFeed null{nulls, 0x1FFF};
    null.first();
    for (int i = 0; i < 30; ++i)
        null.nextMs(40, 40000);
    EXPECT_EQ(nulls.settledPosition(), std::nullopt);
    EXPECT_EQ(nulls.referencePid(), std::optional<uint16_t>(0x1FFF)) << "the fallback all the same";

    // A new scan starts without one; the PIDs named stay named.
    clock.reset();
    EXPECT_EQ(clock.referencePid(), std::nullopt);
    PcrFeed again{clock, 0x0200};
    again.first();
    feedUntilTheWait(again, 0, 40, 40000);
    again.nextMs(40, 40000);
    EXPECT_EQ(clock.settledPosition(), std::optional<uint64_t>(again.position));
}

// The PCR PIDs nobody names have no say against a PID a PMT names, whatever their rates and
// however much of the stream they cover: a crowd of them over one stretch, more of them over more
// of the stream, one or many disagreeing, stray PIDs whose PCRs came in adjacent packets. The
// named PID times the stream from its first sound step and is chosen at its PCR that covers the
// stream the clock waits for.
TEST(StreamClock, ThePcrPidsNobodyNamesNeverOutvoteANamedOne)
{
    // An unnamed PCR PID, its steps side by side with those of the others (from about the same
    // position).
    struct Other {
        uint64_t bytesPer40ms;
        int steps = 4;
    };
    struct Case {
        const char* name;
        std::vector<Other> others;
        uint64_t namedBytesPer40ms;  // from about where the others start
        size_t strays = 0;           // PIDs with three PCRs a tick apart in adjacent packets, in front
    };
    const std::vector<Other> crowd(10, Other{40000});
    const Case cases[] = {
        {"agreeing", {{40000}, {40000}, {40000}}, 41000},
        {"within a factor of two", {{40000}, {40000}, {40000}}, 79000},
        {"three times the bytes", {{40000, 8}, {40000, 8}, {40000, 8}}, 120000},
        {"three times the bytes, over less of the stream", {{40000}, {40000}, {40000}}, 120000},
        {"a crowd over less of the stream", crowd, 120000},
        {"a third of the bytes", {{40000}, {40000}}, 13000},
        {"one disagreeing PID", {{120000}}, 40000},
        {"agreeing with the PIDs that cover more", {{40000}, {40000}, {120000}, {120000}, {120000}}, 120000},
        {"more PIDs over more of the stream",
         {{40000, 40}, {40000, 40}, {40000, 40}, {40000, 40}, {40000, 40}, {120000}},
         120000},
        {"a crowd of stray PIDs", {}, 40000, 60},
        {"a crowd of stray PIDs and one agreeing", {{40000}}, 40000, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamClock clock;
        clock.setPcrPidNamed(namedPids({0x0200}));
        for (size_t i = 0; i < c.strays; ++i)
            for (uint64_t pcr = 0; pcr < 3; ++pcr)
                clock.onPcr((3 * i + pcr + 1) * kPacket, uint16_t(0x1000 + i), pcr, false);
        std::vector<PcrFeed> others;
        for (size_t i = 0; i < c.others.size(); ++i)
            others.push_back(PcrFeed{clock, uint16_t(0x0100 + i), 100 + i});
        for (PcrFeed& other : others)
            other.first();
        for (int step = 0; step < 40; ++step)
            for (size_t i = 0; i < others.size(); ++i)
                if (step < c.others[i].steps)
                    others[i].nextMs(40, c.others[i].bytesPer40ms);
        PcrFeed named{clock, 0x0200, 1000};
        named.first();
        named.nextMs(40, c.namedBytesPer40ms);
        EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
        feedUntilTheWait(named, 1000, 40, c.namedBytesPer40ms);
        EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
        named.nextMs(40, c.namedBytesPer40ms);
        EXPECT_EQ(clock.settledPosition(), std::optional<uint64_t>(named.position));
        EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
        EXPECT_EQ(clock.byteRate(), std::optional<uint64_t>(c.namedBytesPer40ms * 25));
    }
}

// The PCR PIDs the PMTs of listed programs name vote on the clock, each weighing one: those that
// agree outvote the one that does not, at half or twice the speed or only 10 % or 1 % off, whether
// its PCRs come first, in the middle or last in each round. The first of the PIDs that agree times
// the stream from the first second on (a PCR of each in 30 rounds of 40 ms), and the clock chooses
// it once its PCRs cover the stream it waits for. Two that disagree with no third to decide: the
// first named is chosen. Three that each disagree with the two others: each is outvoted, and the
// one ranked first (the lowest PID of equal steps) times the stream and is chosen. Either way the
// named clocks say which disagree with the one chosen, and the rate each gives the stream.
TEST(StreamClock, NamedPcrPidsThatAgreeOutvoteTheOneThatDoesNot)
{
    struct Case {
        size_t pids;       // 0x0100 on, a PCR of each every 40 ms in turn, a packet apart
        size_t odd;        // the one whose clock runs at `speed` times the stream's
        double speed;
        uint16_t reference;
        uint64_t bytesPerSecond;
    };
    std::vector<Case> cases;
    for (const double speed : {0.5, 2.0, 0.9, 1.1, 0.99})
        for (const size_t pids : {size_t(3), size_t(5)})
            for (const size_t odd : {size_t(0), pids / 2, pids - 1})
                cases.push_back({pids, odd, speed, odd == 0 ? uint16_t(0x0101) : uint16_t(0x0100), 1000000});
    cases.push_back({2, 0, 0.5, 0x0100, 2000000});
    cases.push_back({3, 1, 0.0, 0x0100, 2000000});  // 0x0100 at half, 0x0102 at twice the speed
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pids) + " PIDs, the odd one " + std::to_string(c.odd) + " at " +
                     std::to_string(c.speed));
        StreamClock clock;
        std::set<uint16_t> all;
        for (size_t i = 0; i < c.pids; ++i)
            all.insert(uint16_t(0x0100 + i));
        clock.setPcrPidNamed(namedPids(all));
        // 1000 bytes a millisecond: 27 ticks a byte at the stream's speed.
        const auto speedOf = [&c](size_t i) {
            if (c.speed == 0.0)
                return i == 0 ? 0.5 : i == 2 ? 2.0 : 1.0;
            return i == c.odd ? c.speed : 1.0;
        };
        uint64_t position = 0;
        const auto rounds = [&](int from, int to) {
            for (int round = from; round < to; ++round)
                for (size_t i = 0; i < c.pids; ++i) {
                    position = uint64_t(round) * 40000 + (i + 1) * kPacket;
                    clock.onPcr(position, uint16_t(0x0100 + i), uint64_t(speedOf(i) * 27.0 * double(position)), false);
                }
            clock.setPosition(position);
        };
        rounds(0, 30);
        EXPECT_EQ(clock.settledPosition(), std::nullopt);
        EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(c.reference));
        // 0x0100's PCR of the round that covers the wait (each round is 40000 bytes).
        const int lastRound = int((ClockCandidates::kChoiceWaitBytes + 39999) / 40000);
        rounds(30, lastRound);
        EXPECT_EQ(clock.settledPosition(), std::nullopt);
        rounds(lastRound, lastRound + 1);
        EXPECT_NE(clock.settledPosition(), std::nullopt);
        EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(c.reference));
        EXPECT_EQ(clock.byteRate(), std::optional<uint64_t>(c.bytesPerSecond));
        size_t disagreeing = 0;
        for (const NamedClock& named : clock.namedClocks().clocks) {
            const size_t i = named.pid - 0x0100u;
            EXPECT_EQ(named.agrees, speedOf(i) == speedOf(c.reference - 0x0100u)) << named.pid;
            EXPECT_NEAR(double(named.bytesPerSecond.value_or(0)), 1000000.0 / speedOf(i), 1000.0) << named.pid;
            disagreeing += named.agrees ? 0 : 1;
        }
        EXPECT_EQ(clock.namedClocks().clocks.size(), c.pids);
        EXPECT_GT(disagreeing, 0u);
    }
}

// Without a PCR PID a PMT named, the PID with the most sound steps (among those the others do not
// outvote) times the stream, nothing settled, until a PID's PCRs cover kChoiceWaitBytes: then the
// clock chooses it.
TEST(StreamClock, WithoutANamedPidTheClockFallsBackAndChoosesOnceItHasWaitedLongEnough)
{
    StreamClock clock;
    PcrFeed few{clock, 0x0100};
    PcrFeed many{clock, 0x0200, 94};
    // More steps than any, but four times the rate of the others, and over the stream it shares
    // with them fewer steps than they took there.
    PcrFeed fast{clock, 0x0300, 188};
    PcrFeed steady{clock, 0x0400, 282};
    for (PcrFeed* feed : {&few, &many, &fast, &steady})
        feed->first();
    few.nextMs(40, 40000);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0100));
    for (int i = 0; i < 3; ++i) {
        many.nextMs(40, 40000);
        steady.nextMs(40, 40000);
    }
    many.nextMs(40, 40000);
    for (int i = 0; i < 6; ++i)
        fast.nextMs(40, 160000);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200)) << "0x0300 is outvoted";
    EXPECT_EQ(clock.settledPosition(), std::nullopt);
    EXPECT_EQ(ms(clock.ticksAt(94 + 80000)), std::optional<int64_t>(80));
    while (many.position - 94 < ClockCandidates::kChoiceWaitBytes - 40000)
        many.nextMs(40, 40000);
    EXPECT_EQ(clock.settledPosition(), std::nullopt);
    many.nextMs(40, 40000);
    EXPECT_EQ(clock.settledPosition(), std::optional<uint64_t>(many.position));
    steady.nextMs(4000, 40000);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
}

// Three PCR PIDs the PMTs of three programs name, each over a stretch of its own, their rates
// three times apart: each disagrees with the two others, which disagree with each other too, so
// none is outvoted: a dispute no count settles. The one the names would choose first (0x0100, the
// first with two sound steps) is chosen once a candidate's PCRs cover kChoiceWaitBytes (0x0200's),
// not the one with the most sound steps, and it times the stream.
TEST(StreamClock, ThreeNamedPidsThatEachDisagreeWithTheRestAreADisputeTheFirstNamedSettles)
{
    StreamClock clock;
    clock.setPcrPidNamed(namedPids({0x0100, 0x0200, 0x0300}));
    // 2,700 ticks a packet for 0x0200; three times and nine times the bytes a tick for the others,
    // 300 packets a step.
    PcrFeed slower{clock, 0x0100, 10 * kPacket};
    slower.first();
    slower.next(270000, 300 * kPacket);
    slower.next(270000, 300 * kPacket);
    PcrFeed slowest{clock, 0x0300, 620 * kPacket};
    slowest.first();
    slowest.next(90000, 300 * kPacket);
    slowest.next(90000, 300 * kPacket);
    PcrFeed named{clock, 0x0200, 1230 * kPacket};
    named.first();
    for (int step = 0; step < 3; ++step)
        named.next(270000, 100 * kPacket);
    EXPECT_EQ(clock.settledPosition(), std::nullopt) << "not chosen before the wait";
    // Then a PCR every 1,000 packets, each with discontinuity_indicator: no sound step.
    while (named.position + 1000 * kPacket - 1230 * kPacket < ClockCandidates::kChoiceWaitBytes) {
        named.next(2700000, 1000 * kPacket, true);
        ASSERT_EQ(clock.settledPosition(), std::nullopt);
    }
    named.next(2700000, 1000 * kPacket, true);
    EXPECT_NE(clock.settledPosition(), std::nullopt);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0100));
    EXPECT_EQ(clock.byteRate(), std::optional<uint64_t>(kPacket * 30000));
    // Each over a stretch no other covers: their rates differing may be the stream's rate changing,
    // so none is said to disagree with the one that times the stream.
    const std::vector<NamedClock> clocks = clock.namedClocks().clocks;
    ASSERT_EQ(clocks.size(), 3u);
    for (const NamedClock& named : clocks)
        EXPECT_TRUE(named.agrees) << named.pid;
}

// Before the choice the clock follows at most kMaxCandidates PIDs (ClockCandidates holds them to
// it), each with at most kMaxCandidatePcrs PCRs kept (the one ranked first as many as the
// reference), and a crowd of 100 stray PIDs in front, with one, two or three PCRs each, keeps no
// PCR PID a PMT names out: it finds a place, and is chosen once its PCRs cover the wait.
TEST(StreamClock, ThePidsFollowedBeforeTheChoiceAreBounded)
{
    for (const uint32_t strayPcrs : {1u, 2u, 3u}) {
        SCOPED_TRACE(strayPcrs);
        StreamClock clock;
        clock.setPcrPidNamed(namedPids({0x1000}));
        uint64_t position = 0;
        // 100 stray PIDs, each with strayPcrs PCRs a tick apart in adjacent packets.
        for (uint16_t pid = 0x0100; pid < 0x0164; ++pid)
            for (uint32_t i = 0; i < strayPcrs; ++i)
                clock.onPcr(position += kPacket, pid, i, false);
        PcrFeed named{clock, 0x1000, position + kPacket};
        named.first();
        feedUntilTheWait(named, position + kPacket, 20, 20000);
        named.nextMs(20, 20000);
        EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x1000));
        EXPECT_EQ(clock.settledPosition(), std::optional<uint64_t>(named.position));
        // 1000 bytes a millisecond from the start, as without the strays.
        EXPECT_EQ(clock.msBetween(0, named.position), std::optional<uint64_t>(named.position / 1000));
    }
    // The PCRs kept of PIDs not chosen yet: thinned, as the reference's are, to kMaxCandidatePcrs;
    // the one ranked first (more bytes for the same steps) keeps as many as the reference will.
    ClockCandidates candidates(nullptr);
    uint64_t position = 0;
    const size_t steps = 3 * ClockCandidates::kMaxCandidatePcrs;
    for (size_t i = 0; i <= steps; ++i) {
        candidates.onPcr(position += 4000, 0x0100, i * 20 * kTicksPerMs, false);
        candidates.onPcr(position += 188, 0x0200, i * 20 * kTicksPerMs, false);
        ASSERT_LE(candidates.find(0x0200)->keptCount(), ClockCandidates::kMaxCandidatePcrs);
    }
    ASSERT_EQ(candidates.best(), candidates.find(0x0100));
    EXPECT_EQ(candidates.best()->keptCount(), steps + 1);
    EXPECT_EQ(candidates.best()->ticksAt(position - 188),
              std::optional<int64_t>(int64_t(steps) * 20 * int64_t(kTicksPerMs)));
}

// PCR PIDs timed the same whether or not the capture starts with stray PCR packets of another PID
// (two packets 1 tick or 1 s apart, a run of them, or a PID whose first step is a jump): the same
// reference, times, rate and settled position, as the bytes after the prefix hold them.
TEST(StreamClock, ACaptureThatStartsWithAnythingHasTheSameTime)
{
    struct Stray {
        uint64_t ticks;
        uint64_t packets;
    };
    struct Case {
        const char* name;
        std::vector<Stray> prefix;  // steps of PID 0x0777 after its first PCR
        bool named;                 // a PMT names 0x0100
    };
    const Case cases[] = {
        {"two packets a tick apart", {{1, 1}}, true},
        {"two packets a second apart", {{27000000, 1}}, true},
        {"ten packets a tick apart", std::vector<Stray>(9, {1, 1}), true},
        {"a jump of a day", {{27000000ull * 86400, 1}}, true},
        {"two packets a tick apart, no PMT", {{1, 1}}, false},
        {"two packets a second apart, no PMT", {{27000000, 1}}, false},
    };
    // Two PCR PIDs of one multiplex at 40 ms and 30 ms, with the prefix's bytes in front.
    const auto feed = [](StreamClock& clock, uint64_t offset) {
        PcrFeed first{clock, 0x0100, offset + 188 * 5, 5000};
        PcrFeed second{clock, 0x0101, offset + 188 * 9, 900000};
        first.first();
        second.first();
        for (int i = 0; i < 300; ++i) {
            first.nextMs(40, 40000 + uint64_t(i % 7) * 188);
            if (i % 4 != 3)
                second.nextMs(30, 30000 + uint64_t(i % 5) * 188);
        }
        clock.setPosition(first.position + 188 * 20);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamClock plain;
        StreamClock prefixed;
        for (StreamClock* clock : {&plain, &prefixed})
            clock->setPcrPidNamed(namedPids(c.named ? std::set<uint16_t>{0x0100} : std::set<uint16_t>{}));
        PcrFeed stray{prefixed, 0x0777, 188, 12345};
        stray.first();
        for (const Stray& step : c.prefix)
            stray.next(step.ticks, step.packets * kPacket);
        const uint64_t offset = stray.position;
        feed(plain, 0);
        feed(prefixed, offset);
        EXPECT_EQ(prefixed.referencePid(), plain.referencePid());
        EXPECT_EQ(prefixed.byteRate(), plain.byteRate());
        ASSERT_TRUE(plain.byteRate());
        ASSERT_EQ(prefixed.settledPosition().has_value(), plain.settledPosition().has_value());
        if (plain.settledPosition()) {
            EXPECT_EQ(*prefixed.settledPosition(), *plain.settledPosition() + offset);
        }
        for (uint64_t from = 0; from < plain.position(); from += 1234567)
            for (uint64_t to : {from + 188, from + 5000000, plain.position()})
                EXPECT_EQ(prefixed.ticksBetween(from + offset, to + offset), plain.ticksBetween(from, to)) << from;
    }
}

// Steps each longer than their bytes at the rate all the steps before them measured (as a stream
// built to drive the clock would send them) cannot raise the rate a step over 100 ms is held
// against: that is the rate of the first second, raised from then on only by steps of at most
// 100 ms. The clock runs at most twice as fast as that rate, however many such steps come.
TEST(StreamClock, StepsThatOutgrowTheirRateCannotDriveTheClockPastItsRange)
{
    struct Case {
        const char* name;
        uint64_t firstSecondPackets;  // the packets of a first step of a second
        double factor;                // each later step: this times the bytes at the rate of all before
        uint64_t stepPackets;
        int steps;
        uint64_t maxTicksPerByte;  // twice the fastest rate the PID's own measure may reach
    };
    const Case cases[] = {
        // A second over one packet, then a PCR in every packet: 143,617 ticks a byte at first.
        {"1.9 times, a PCR in every packet", 1, 1.9, 1, 20000, 2 * 27000000 / 188 + 1},
        // A sound first second (1000 bytes a ms); steps of up to 100 ms over 40000 bytes then
        // measure up to 67.5 ticks a byte.
        {"just under twice, 40000 bytes a step", 0, 1.99, 40000 / 188, 3000, 2 * 2700000 / (40000 / 188 * 188) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamClock clock;
        clock.setPcrPidNamed(namedPids({0x0100}));
        PcrFeed feed{clock, 0x0100, 188};
        feed.first();
        uint64_t allTicks = 0;
        uint64_t allBytes = 0;
        const auto step = [&](uint64_t ticks, uint64_t bytes) {
            feed.next(ticks, bytes);
            allTicks += ticks;
            allBytes += bytes;
        };
        if (c.firstSecondPackets != 0) {
            step(StreamClock::kTicksPerSecond, c.firstSecondPackets * kPacket);
        } else {
            for (int i = 0; i < 25; ++i)
                step(40 * kTicksPerMs, 40000);
        }
        for (int i = 0; i < c.steps; ++i) {
            const uint64_t bytes = c.stepPackets * kPacket;
            const double ticks = c.factor * double(bytes) * double(allTicks) / double(allBytes);
            step(std::min<uint64_t>(uint64_t(ticks), StreamClock::kPcrModulo / 2 - 1), bytes);
        }
        clock.setPosition(feed.position);
        const std::optional<uint64_t> ticks = clock.captureTicks();
        EXPECT_GT(ticks.value_or(0), 0u);
        EXPECT_LE(ticks.value_or(0), c.maxTicksPerByte * feed.position);
        EXPECT_GE(clock.byteRate().value_or(0), StreamClock::kTicksPerSecond / c.maxTicksPerByte);
    }
}

// Times are held within kTickLimit and every sum and difference of them is checked: a position the
// clock would time past the limit (a jump over an exabyte of positions, a first PCR that far into
// the input) has no time, and neither have the figures that need it; the times short of it stay.
TEST(StreamClock, APositionPastTheClocksRangeHasNoTime)
{
    constexpr uint64_t kFar = uint64_t(1) << 62;
    StreamClock clock;
    PcrFeed feed{clock, 0x0100, 188};
    feed.first();
    feed.next(StreamClock::kTicksPerSecond, kPacket);  // a second a packet
    feed.next(StreamClock::kTicksPerSecond, kPacket);
    feed.next(40 * kTicksPerMs, kFar, true);  // a signalled discontinuity, bridged at that rate
    EXPECT_EQ(clock.ticksAt(376), std::optional<int64_t>(StreamClock::kTicksPerSecond));
    EXPECT_EQ(clock.ticksAt(feed.position), std::nullopt);
    EXPECT_EQ(clock.ticksAt(std::numeric_limits<uint64_t>::max()), std::nullopt);
    EXPECT_EQ(clock.ticksBetween(188, feed.position), std::nullopt);
    EXPECT_EQ(clock.ticksBetween(188, 564), std::optional<uint64_t>(2 * StreamClock::kTicksPerSecond));
    clock.setPosition(feed.position + kPacket);
    EXPECT_EQ(clock.captureTicks(), std::nullopt);
    EXPECT_EQ(clock.captureMs(), std::nullopt);
    EXPECT_EQ(clock.byteRate(), std::nullopt);

    // The reference's first PCR far into the input: the start of the input is too long before it.
    StreamClock late;
    PcrFeed far{late, 0x0100, kFar};
    far.first();
    far.next(StreamClock::kTicksPerSecond, kPacket);
    EXPECT_EQ(late.ticksAt(0), std::nullopt);
    EXPECT_EQ(late.ticksAt(kFar - 10 * kPacket), std::optional<int64_t>(-10 * int64_t(StreamClock::kTicksPerSecond)));
    late.setPosition(kFar + kPacket);
    EXPECT_EQ(late.captureMs(), std::nullopt);
    EXPECT_EQ(late.byteRate(), std::optional<uint64_t>(kPacket));
}

// A step is a sound one only at a rate a transport stream can run at: up to kMaxBytesPerSecond
// (the largest maximum_bitrate MPEG-2 systems can state), not a byte a second more; PCRs a tick
// apart a packet apart (40 Gbit/s) are none. A PID without a sound step gives no time, as a stream
// without PCRs: every figure is unknown, never 40 Gbit/s and 0 s. Among sound steps, a step too
// fast is bridged at the rate of the one before, as any other jump.
TEST(StreamClock, AStepFasterThanAnyTransportStreamIsNoSoundStep)
{
    struct Case {
        const char* name;
        uint64_t ticks;
        uint64_t bytes;
        bool sound;
    };
    const uint64_t fastest = StreamClock::kMaxBytesPerSecond;
    const Case cases[] = {
        {"at the bound", StreamClock::kTicksPerSecond, fastest, true},
        {"a byte a second over it", StreamClock::kTicksPerSecond, fastest + 1, false},
        {"a tick a packet", 1, kPacket, false},
        {"a millisecond a packet", kTicksPerMs, kPacket, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamClock clock;
        PcrFeed feed{clock, 0x0100, 1000};
        feed.first();
        for (int i = 0; i < 5; ++i)
            feed.next(c.ticks, c.bytes);
        clock.setPosition(feed.position);
        EXPECT_EQ(clock.referencePid().has_value(), c.sound);
        EXPECT_EQ(clock.byteRate(), c.sound ? std::optional<uint64_t>(c.bytes * StreamClock::kTicksPerSecond / c.ticks)
                                            : std::nullopt);
        EXPECT_EQ(clock.captureMs().has_value(), c.sound);
    }
    // Among sound steps, a PCR a tick after the one before in the next packet is a point left out:
    // the step from the one before it to the next spans the stream between them.
    StreamClock clock;
    PcrFeed feed{clock, 0x0100};
    feed.first();
    feed.nextMs(40, 40000);
    feed.next(1, kPacket);
    feed.next(40 * kTicksPerMs - 1, 40000 - kPacket);
    EXPECT_EQ(clock.ticksBetween(40000, 80000), std::optional<uint64_t>(40 * kTicksPerMs));
    EXPECT_EQ(clock.byteRate(), std::optional<uint64_t>(1000000));
}

// A PCR whose step from the last sound PCR is no sound one is a point left out until the next PCR
// says what it was. When the next steps soundly from the last sound PCR, the PCR between was a
// stray value (a tick after the one before in the next packet, a repeat, a value far ahead or
// behind, once or after every PCR): the sound step spans every byte between them, and the time,
// the rate, the sound steps and the one stretch they cover are those of the PID without it. When
// the next steps soundly from the PCR left out instead, the clock jumped there, unsignalled: the
// bytes up to it are bridged at the rate the sound steps measured, and a new stretch starts there.
TEST(StreamClock, APcrThatMakesAnUnsoundStepIsAPointLeftOut)
{
    constexpr uint64_t kRounds = 50;  // PCRs 20 ms apart, a packet a millisecond
    struct Case {
        const char* name;
        int64_t extraTicks;   // the PCR in the packet after a sound one, from that one
        bool afterEach;       // after each sound PCR, or once (after the 25th)
        bool newTimeBase;     // the PCRs after it continue from it
        uint64_t soundSteps;
        size_t stretches;
    };
    const Case cases[] = {
        {"a tick after each", 1, true, false, kRounds, 1},
        {"a repeat after each", 0, true, false, kRounds, 1},
        {"10 s ahead after each", 10 * int64_t(StreamClock::kTicksPerSecond), true, false, kRounds, 1},
        {"a second behind once", -int64_t(StreamClock::kTicksPerSecond), false, false, kRounds, 1},
        // The 20 ms step from the 25th PCR is a bridged packet and a sound step of 19.
        {"a new time base 10 s ahead", 10 * int64_t(StreamClock::kTicksPerSecond), false, true, kRounds, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcrTimeline timeline(0x0100, ClockCandidates::kMaxCandidatePcrs);
        const uint64_t first = 1000 * kPacket;
        uint64_t base = 5000000;  // the clock at the first PCR
        for (uint64_t round = 0; round <= kRounds; ++round) {
            const uint64_t position = first + round * 20 * kPacket;
            const uint64_t pcr = base + round * 20 * kTicksPerMs;
            timeline.onPcr(position, pcr, false);
            if (round < kRounds && (c.afterEach || round == 25)) {
                const uint64_t extra = (pcr + StreamClock::kPcrModulo + uint64_t(c.extraTicks)) % StreamClock::kPcrModulo;
                timeline.onPcr(position + kPacket, extra, false);
                if (c.newTimeBase)
                    base = extra - (round * 20 + 1) * kTicksPerMs;  // the next PCRs count on from it
            }
        }
        // A packet a millisecond from the first PCR to the last, and past them.
        EXPECT_EQ(timeline.byteRate(), std::optional<uint64_t>(188000));
        for (const uint64_t packet : {uint64_t(0), uint64_t(500), uint64_t(501), uint64_t(517), uint64_t(1000),
                                      uint64_t(1200)})
            EXPECT_EQ(timeline.ticksAt(first + packet * kPacket), std::optional<int64_t>(int64_t(packet * kTicksPerMs)))
                << packet;
        EXPECT_EQ(timeline.soundSteps(), c.soundSteps);
        EXPECT_EQ(timeline.soundBytes(), (kRounds * 20 - (c.newTimeBase ? 1 : 0)) * kPacket);
        EXPECT_EQ(timeline.stretches().size(), c.stretches);
    }
}

// A PCR is judged with its neighbours, never by the length of its step alone. A packet a
// millisecond, a PCR every 20 ms (200 of them, the k-th at packet 20 k): wherever the PCRs around
// a PCR agree with each other and not with it, it is the point left out, never they, so the time
// of every position is that of the PID without it, and so is the rate. A value 60 ms ahead (its
// step of 80 ms over 20 ms of bytes, then one back) is held until the PCR after it shows it a
// stray, and one held at the end is left out; a jump's PCR is kept while strays follow it (a tick
// after it, a repeat of it), until a later PCR shows that the line goes on from it. A stream whose
// rate varies from one PCR to the next (10 to 40 packets in 20 ms) keeps every PCR, each position
// timed from the bytes between the two around it.
TEST(StreamClock, APcrIsJudgedWithItsNeighbours)
{
    constexpr uint64_t kPcrs = 200;
    constexpr uint64_t kStart = 5000000;  // the clock at the first PCR
    struct Pcr {
        uint64_t packet;
        uint64_t pcr;
    };
    struct Case {
        const char* name;
        std::vector<Pcr> pcrs;
        uint64_t soundSteps;
        std::optional<uint64_t> heldAtTheEnd;  // packet
    };
    std::vector<Case> cases;
    Case ahead{"60 ms ahead in every 10th, the last among them", {}, kPcrs - 20 - 1, 20 * (kPcrs - 1)};
    Case jump{"a jump 10 s ahead, a tick after it and a repeat of it", {}, kPcrs - 2, std::nullopt};
    for (uint64_t k = 0; k < kPcrs; ++k) {
        const uint64_t pcr = kStart + 20 * k * kTicksPerMs;
        ahead.pcrs.push_back({20 * k, pcr + ((k + 1) % 10 == 0 ? 60 * kTicksPerMs : 0)});
        const uint64_t jumped = pcr + (k >= 100 ? 10 * StreamClock::kTicksPerSecond : 0);
        jump.pcrs.push_back({20 * k, jumped});
        if (k == 100)
            jump.pcrs.insert(jump.pcrs.end(), {{20 * k + 1, jumped + 1}, {20 * k + 2, jumped}});
    }
    Case varying{"10, 30, 15 and 40 packets in turn", {}, kPcrs - 1, std::nullopt};
    const uint64_t spacing[] = {10, 30, 15, 40};
    for (uint64_t k = 0, packet = 0; k < kPcrs; packet += spacing[k % 4], ++k)
        varying.pcrs.push_back({packet, kStart + 20 * k * kTicksPerMs});
    for (const Case* c : {&ahead, &jump, &varying}) {
        SCOPED_TRACE(c->name);
        PcrTimeline timeline(0x0100, ClockCandidates::kMaxCandidatePcrs);
        for (const Pcr& pcr : c->pcrs)
            timeline.onPcr(pcr.packet * kPacket, pcr.pcr, false);
        EXPECT_EQ(timeline.soundSteps(), c->soundSteps);
        EXPECT_EQ(timeline.heldPosition(),
                  c->heldAtTheEnd ? std::optional<uint64_t>(*c->heldAtTheEnd * kPacket) : std::nullopt);
        if (c == &varying) {
            // The bytes from the first PCR to the last over their 3.98 s; between two PCRs, half
            // way from one to the other is 10 ms after the first.
            EXPECT_EQ(timeline.byteRate(), std::optional<uint64_t>(c->pcrs.back().packet * kPacket * 1000 / 3980));
            for (const size_t k : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(101), size_t(198)}) {
                const uint64_t halfWay = (c->pcrs[k].packet + c->pcrs[k + 1].packet) * kPacket / 2;
                EXPECT_EQ(timeline.ticksAt(halfWay), std::optional<int64_t>(int64_t((20 * k + 10) * kTicksPerMs))) << k;
            }
            continue;
        }
        // A packet a millisecond from the first PCR to the line's last, and past them.
        EXPECT_EQ(timeline.byteRate(), std::optional<uint64_t>(188000));
        for (const uint64_t packet : {uint64_t(0), uint64_t(170), uint64_t(190), uint64_t(1990), uint64_t(2000),
                                      uint64_t(2001), uint64_t(2010), uint64_t(3975), uint64_t(3980), uint64_t(4100)})
            EXPECT_EQ(timeline.ticksAt(packet * kPacket), std::optional<int64_t>(int64_t(packet * kTicksPerMs))) << packet;
    }
}

// Each cell of the judgement of a PCR (PcrTimeline's table: its step from the line's last PCR x
// whether it steps soundly from the last PCR of a run pending), shown by a PID's PCRs, a packet a
// millisecond, a PCR every 20 ms (the k-th at packet 20 k), each `offsetsMs[k]` off its true value
// (past them true): the sound steps the line made, the PCR pending after the last (none when it
// went on the line or was left out), the last stray the PCRs showed, and the time of the last PCR's
// packet.
TEST(StreamClock, EachCellOfTheJudgementOfAPcr)
{
    using Grade = PcrTimeline::Grade;
    using Verdict = PcrTimeline::Verdict;
    constexpr uint64_t kStart = 5000000;
    struct Cell {
        Grade fromLine;
        bool goesOnFromRun;
        Verdict verdict;
    };
    struct Case {
        const char* name;
        std::optional<Cell> cell;  // none: the rule that reaches back over the line's last step
        std::vector<int64_t> offsetsMs;
        size_t pcrs;
        uint32_t soundSteps;
        std::optional<size_t> pending;  // of the last PCR, its k
        std::optional<size_t> stray;
        int64_t lastMs;  // the time of the last PCR's packet
    };
    // Ten true PCRs, then the offsets given.
    const auto after10 = [](std::vector<int64_t> offsets) {
        offsets.insert(offsets.begin(), 10, 0);
        return offsets;
    };
    const std::vector<int64_t> run(PcrTimeline::kMaxRun, 60);
    const std::vector<int64_t> jumped(PcrTimeline::kMaxRun, 10000);
    const Case cases[] = {
        {"keep", Cell{Grade::Sound, false, Verdict::Keep}, after10({0}), 11, 10, std::nullopt, std::nullopt, 200},
        {"keep past a run of three strays", Cell{Grade::Sound, false, Verdict::Keep}, after10({60, 60, 60, 0}), 14, 10,
         std::nullopt, 12, 260},
        // The fifth of the run steps 160 ms from the line over 100 ms of bytes: sound, but the run's
        // 20 ms over 20 ms is closer.
        {"hold: the run grows past 100 ms", Cell{Grade::Sound, true, Verdict::Hold}, after10({60, 60, 60, 60, 60}), 15,
         9, 14, std::nullopt, 280},
        {"hold: a run of its own", Cell{Grade::Doubtful, false, Verdict::Hold}, after10({60}), 11, 9, 10, std::nullopt,
         200},
        {"hold: the run grows", Cell{Grade::Doubtful, true, Verdict::Hold}, after10({60, 60}), 12, 9, 11, std::nullopt,
         220},
        {"hold: a run after a jump grows", Cell{Grade::Unsound, true, Verdict::Hold}, after10({10000, 10000}), 12, 9, 11,
         std::nullopt, 220},
        {"leave out", Cell{Grade::Unsound, false, Verdict::LeaveOut}, after10({-60}), 11, 9, std::nullopt, std::nullopt,
         200},
        {"left out, then kept past", Cell{Grade::Sound, false, Verdict::Keep}, after10({-60, 0}), 12, 10, std::nullopt, 10,
         220},
        // A full run held from a step of 80 ms goes on the line step by step: 60 ms ahead from then.
        {"a full run held goes on the line", std::nullopt, after10(run), 10 + run.size(), 9 + uint32_t(run.size()),
         std::nullopt, std::nullopt, int64_t(20 * (9 + run.size()) + 60)},
        // A full run after a jump: the 20 packets to its first PCR bridged at the rate measured.
        {"a full run after a jump is bridged", std::nullopt, after10(jumped), 10 + jumped.size(),
         8 + uint32_t(jumped.size()), std::nullopt, std::nullopt, int64_t(20 * (9 + jumped.size()))},
        {"the second PCR 60 ms ahead is taken off the line", std::nullopt, {0, 60, 0, 0}, 4, 2, std::nullopt, 1, 60},
        {"500 ms ahead within the first second is taken off the line", std::nullopt, {0, 0, 0, 500, 0}, 5, 3,
         std::nullopt, 3, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cell) {
            EXPECT_EQ(PcrTimeline::verdict(c.cell->fromLine, c.cell->goesOnFromRun), c.cell->verdict);
        }
        PcrTimeline timeline(0x0100, ClockCandidates::kMaxCandidatePcrs);
        for (size_t k = 0; k < c.pcrs; ++k) {
            const int64_t off = k < c.offsetsMs.size() ? c.offsetsMs[k] * int64_t(kTicksPerMs) : 0;
            timeline.onPcr(20 * k * kPacket, uint64_t(int64_t(kStart + 20 * k * kTicksPerMs) + off), false);
        }
        const auto at = [](std::optional<size_t> k) {
            return k ? std::optional<uint64_t>(20 * *k * kPacket) : std::nullopt;
        };
        EXPECT_EQ(timeline.soundSteps(), c.soundSteps);
        EXPECT_EQ(timeline.heldPosition(), at(c.pending));
        EXPECT_EQ(timeline.lastStrayPosition(), at(c.stray));
        EXPECT_EQ(ms(timeline.ticksAt(20 * (c.pcrs - 1) * kPacket)), std::optional<int64_t>(c.lastMs));
    }
}

// Without a PID that gave two PCRs in a sound step no position has a time: every figure is
// unknown, never 0.
TEST(StreamClock, WithoutAReferenceNothingHasATime)
{
    StreamClock clock;
    for (uint16_t pid : {0x0100, 0x0101, 0x1FFF})
        clock.onPcr(188 * pid, pid, 27000 * pid, false);
    clock.setPosition(188 * 10000);
    EXPECT_EQ(clock.referencePid(), std::nullopt);
    EXPECT_EQ(clock.ticksAt(188), std::nullopt);
    EXPECT_EQ(clock.msBetween(0, 188), std::nullopt);
    EXPECT_EQ(clock.msSince(0), std::nullopt);
    EXPECT_EQ(clock.captureMs(), std::nullopt);
    EXPECT_EQ(clock.captureTicks(), std::nullopt);
    EXPECT_EQ(clock.byteRate(), std::nullopt);
    EXPECT_EQ(clock.settledPosition(), std::nullopt);
    // A PID number out of range gives nothing either.
    clock.onPcr(0, 0x2000, 0, false);
    clock.onPcr(40000, 0x2000, 40 * kTicksPerMs, false);
    EXPECT_EQ(clock.referencePid(), std::nullopt);
}

// The position is the bytes routed, 188 to a packet; a reset of the time keeps it.
TEST(StreamClock, ThePositionCountsRoutedPackets)
{
    StreamClock clock;
    EXPECT_EQ(clock.countPacket(), 188u);
    EXPECT_EQ(clock.countPacket(), 376u);
    EXPECT_EQ(clock.position(), 376u);
    clock.setPosition(uint64_t(5) << 32);
    EXPECT_EQ(clock.countPacket(), (uint64_t(5) << 32) + 188);
    clock.reset();
    EXPECT_EQ(clock.position(), (uint64_t(5) << 32) + 188);
}

// A time already settled (up to the reference's last PCR kept) never changes as more PCRs come,
// whatever their rate; a PID with a PCR in every packet keeps the time exact.
TEST(StreamClock, SettledTimesStayAndAPcrInEveryPacketKeepsTheTimeExact)
{
    StreamClock clock;
    clock.setPcrPidNamed(namedPids({0x0100}));
    PcrFeed feed{clock, 0x0100, 188, 0};
    feed.first();
    for (int i = 0; i < 70000; ++i)  // 28 s, 0.4 ms a packet: past the wait
        feed.next(10800, kPacket);
    ASSERT_TRUE(clock.settledPosition());
    const uint64_t settled = *clock.settledPosition();
    EXPECT_LE(feed.position - settled, 50 * kPacket) << "settled within 20 ms of the last PCR";
    const std::vector<uint64_t> positions = {188, 188 + 1000 * kPacket, settled - 94, settled};
    std::vector<std::optional<int64_t>> before;
    for (const uint64_t position : positions)
        before.push_back(clock.ticksAt(position));
    EXPECT_EQ(before[1], std::optional<int64_t>(1000 * 10800));
    EXPECT_EQ(before[2], std::optional<int64_t>(int64_t(settled - 188) / 188 * 10800 - 5400));
    for (int i = 0; i < 100; ++i)  // four times the rate
        feed.next(2700, kPacket);
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(clock.ticksAt(positions[i]), before[i]) << positions[i];
}

// A stream longer than the clock keeps PCRs for has every other one thinned out, the first and the
// last kept: the clock's memory stays bounded, and a steady stream keeps its exact time.
TEST(StreamClock, AStreamOfHoursKeepsItsTimeInBoundedMemory)
{
    StreamClock clock;
    PcrFeed feed{clock, 0x0100, 0, 0};
    feed.first();
    const uint64_t pcrs = 12 * StreamClock::kMaxKeptPcrs;  // an hour at 20 ms
    for (uint64_t i = 0; i < pcrs; ++i) {
        feed.nextMs(20, 20000);
        ASSERT_LE(clock.keptPcrCount(), StreamClock::kMaxKeptPcrs);
    }
    EXPECT_GT(clock.keptPcrCount(), StreamClock::kMaxKeptPcrs / 2);
    for (const uint64_t position : {uint64_t(0), uint64_t(12345), pcrs * 10000 + 3, pcrs * 20000})
        EXPECT_EQ(clock.ticksAt(position), std::optional<int64_t>(int64_t(position * 27))) << position;
    // Settled up to the last PCR kept, which the thinning has made a few steps of 20 ms apart.
    ASSERT_TRUE(clock.settledPosition());
    EXPECT_LE(*clock.settledPosition(), pcrs * 20000);
    EXPECT_GE(*clock.settledPosition(), pcrs * 20000 - 16 * 20000);
}

// The PCR of a packet: base and extension, discontinuity_indicator; a packet with
// transport_error_indicator set gives none.
TEST(StreamClock, ThePcrOfAPacket)
{
    const auto packet = [](uint64_t pcr, bool discontinuity, bool transportError) {
        test::PacketFields fields;
        fields.pid = 0x0100;
        fields.hasPayload = false;
        fields.pcr = pcr;
        fields.discontinuity = discontinuity;
        fields.transportError = transportError;
        fields.continuityCounter = 0;
        return test::makePacket(fields);
    };
    StreamClock clock;
    const uint64_t first = (uint64_t(1) << 32) * 300 + 299;  // bit 32 of the base and the largest extension
    clock.onPcrPacket(188, 0x0100, packet(first, false, false).data());
    clock.onPcrPacket(376, 0x0100, packet(first + 12345, false, true).data());  // ignored
    clock.onPcrPacket(564, 0x0100, packet(first + 27000, false, false).data());
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0100));
    EXPECT_EQ(clock.ticksBetween(188, 564), std::optional<uint64_t>(27000));
    // A signalled discontinuity is bridged at the rate measured: 376 bytes a millisecond.
    clock.onPcrPacket(940, 0x0100, packet(5, true, false).data());
    EXPECT_EQ(clock.ticksBetween(564, 940), std::optional<uint64_t>(27000));
}

// A name can come after its place: a PMT that came before the first PAT names its PID (from where
// it came) once that PAT lists its program. Of the named candidates the clock ranks first, and
// chooses once the wait is over, the one the names would have chosen first: three PIDs whose steps
// have measured a second, 0x0100's second sound step first, named late from before their steps,
// then a PCR of 0x0300: 0x0100 is first. Names that come now rank the PID at hand, as ever: a PID
// whose first PCR past its name is still to come is not first before it, nor after.
TEST(StreamClock, ANameThatComesLateChoosesAsItWouldHaveWhereItsPmtCame)
{
    for (const bool late : {true, false}) {
        SCOPED_TRACE(late ? "named late" : "named now");
        StreamClock clock;
        std::map<uint16_t, uint64_t> names;
        clock.setPcrPidNamed([&names](uint16_t pid) {
            const auto found = names.find(pid);
            return found != names.end() ? std::optional<PcrPidNaming>(PcrPidNaming{found->second}) : std::nullopt;
        });
        PcrFeed a{clock, 0x0100, 0};
        PcrFeed b{clock, 0x0200, 10000};
        PcrFeed c{clock, 0x0300, 20000};
        for (PcrFeed* feed : {&a, &b, &c})
            feed->first();
        // Second sound steps at 80000, 90000, 100000; the last PCRs at 1000000, 1010000, 1020000.
        for (int round = 0; round < 25; ++round)
            for (PcrFeed* feed : {&a, &b, &c})
                feed->nextMs(40, 40000);
        EXPECT_EQ(clock.settledPosition(), std::nullopt) << "nothing named, nothing chosen";
        if (late) {
            names = {{0x0100, 5000}, {0x0200, 5000}, {0x0300, 5000}};
            c.nextMs(40, 40000);
            EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0100));
        } else {
            a.nextMs(40, 40000);  // 1040000
            names = {{0x0100, 1045000}, {0x0200, 1045000}};
            b.nextMs(40, 40000);  // 1050000
            EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
        }
        const std::optional<uint16_t> first = clock.referencePid();
        while (!clock.settledPosition())
            for (PcrFeed* feed : {&a, &b, &c})
                feed->nextMs(40, 40000);
        EXPECT_EQ(clock.referencePid(), first);
    }
}

}  // namespace
}  // namespace orv
