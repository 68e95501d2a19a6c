/*
 * Checks that the timing settings follow one process-wide scale, which a scoped object lowers and
 * then puts back, and that an override set on one setting ignores that scale. Since both are
 * shared state, a test that changes either must undo it, or later tests see shortened times.
 */
#include "engine/core/runtime/Timing.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using std::chrono::microseconds;

TEST(Timing, ProductionValuesAtScaleOne)
{
    ASSERT_EQ(timing::scale(), 1.0);
    EXPECT_EQ(timing::sectionQueueRetry.ms(), 500u);
    EXPECT_EQ(timing::searcherSettleStep.duration(), microseconds(500'000));
    EXPECT_EQ(timing::timerTick.ms(), 10u);
}

TEST(Timing, ScaleShortensEverySettingWithAFloor)
{
    timing::ScopedScale fast(0.001);
    // 500 ms times 0.001 is 500 us; ms() gives 1 for it, not a truncated 0.
    EXPECT_EQ(timing::sectionQueueRetry.duration(), microseconds(500));
    EXPECT_EQ(timing::sectionQueueRetry.ms(), 1u);
    EXPECT_EQ(timing::demuxIdlePoll.duration(), microseconds(50));  // never a busy spin
    EXPECT_EQ(timing::readerDrainFirst.duration(), microseconds(1000));
}

TEST(Timing, ScopedScaleRestoresThePreviousScale)
{
    {
        timing::ScopedScale fast(0.01);
        EXPECT_DOUBLE_EQ(timing::scale(), 0.01);
    }
    EXPECT_DOUBLE_EQ(timing::scale(), 1.0);
}

TEST(Timing, OverrideWinsOverScaleUntilRestored)
{
    timing::ScopedScale fast(0.001);
    timing::demodPoll.set(microseconds(7000));
    EXPECT_EQ(timing::demodPoll.duration(), microseconds(7000));
    EXPECT_EQ(timing::demodPoll.ms(), 7u);
    timing::demodPoll.restore();
    EXPECT_EQ(timing::demodPoll.duration(), microseconds(2000));
}

}  // namespace
}  // namespace orv
