// The stream clock fed PCRs at chosen positions: the reference PID it chooses, the time it gives a
// position between, before and after the reference's PCRs, the steps it bridges, the rate and
// length of the whole capture, and the PCR fields of real packets.

#include "engine/core/common/StreamClock.h"

#include <gtest/gtest.h>

#include <optional>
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

// The rate of a capture is its bytes over its time, from its first byte to the last routed: steps
// the reference does not time by its PCRs (a signalled discontinuity, a jump far off the bytes,
// the clock going back) are bridged at the rate of its last sound step, so a stream whose rate
// varies has the rate of the whole, not of its last few intervals.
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
TEST(StreamClock, APositionIsTimedBetweenThePcrsAroundIt)
{
    StreamClock clock;
    PcrFeed feed{clock, 0x0100, 100000, 0};
    feed.first();
    feed.nextMs(100, 100000);  // 1000 bytes a millisecond
    feed.nextMs(100, 400000);  // 4000
    feed.nextMs(50, 50000);    // 1000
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
}

// The reference is the first PID whose two consecutive PCRs are a sound step; a first step that
// jumps, or that signals a discontinuity, chooses nothing. The other PIDs' PCRs then play no part.
TEST(StreamClock, TheReferenceIsTheFirstPidWithASoundStep)
{
    StreamClock clock;
    PcrFeed jumping{clock, 0x0030};
    PcrFeed signalled{clock, 0x0031, 500};
    PcrFeed sound{clock, 0x0200, 1000, 27000000};
    jumping.first();
    signalled.first();
    sound.first();
    jumping.nextMs(5000, 1000);              // 5 s over a few packets: a jump
    signalled.nextMs(40, 1000, true);        // a new time base
    EXPECT_EQ(clock.referencePid(), std::nullopt);
    EXPECT_EQ(clock.ticksAt(1000), std::nullopt);
    sound.nextMs(40, 40000);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
    jumping.nextMs(40, 100000);  // a sound step now, but too late to be the reference
    jumping.nextMs(40, 100000);
    EXPECT_EQ(clock.referencePid(), std::optional<uint16_t>(0x0200));
    EXPECT_EQ(ms(clock.ticksAt(41000)), std::optional<int64_t>(40));
    EXPECT_EQ(ms(clock.ticksAt(81000)), std::optional<int64_t>(80)) << "at the reference's rate, not 0x0030's";

    // A new scan starts without one.
    clock.reset();
    EXPECT_EQ(clock.referencePid(), std::nullopt);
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
    PcrFeed feed{clock, 0x0100, 188, 0};
    feed.first();
    for (int i = 0; i < 25000; ++i)  // 10 s, 0.4 ms a packet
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

}  // namespace
}  // namespace orv
