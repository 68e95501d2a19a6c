/*
 * Computes each wait from its override, or else from its default times one process-wide scale.
 * Both are atomics, so a change made on another thread applies when a length is next computed.
 */
#include "engine/core/runtime/Timing.h"

#include <thread>

namespace orv {

namespace {

// The scale as parts per million, so that it can be read and written atomically as an integer.
std::atomic<int64_t> gScalePpm{1'000'000};

constexpr int64_t kMinimumUs = 50;

}  // namespace

std::chrono::microseconds TimingSetting::duration() const
{
    int64_t over = overrideUs_.load(std::memory_order_relaxed);
    if (over >= 0)
        return std::chrono::microseconds(over);
    if (defaultMs_ == 0)
        return std::chrono::microseconds(0);
    // At scale 0.001 a 10 ms default gives 10 * 1000 * 1000 / 1000000 = 10 us, which the floor
    // raises to 50; ms() then reports 1.
    int64_t us = static_cast<int64_t>(defaultMs_) * 1000 * gScalePpm.load(std::memory_order_relaxed) /
                 1'000'000;
    return std::chrono::microseconds(us < kMinimumUs ? kMinimumUs : us);
}

uint32_t TimingSetting::ms() const
{
    int64_t us = duration().count();
    if (us <= 0)
        return 0;
    return static_cast<uint32_t>((us + 999) / 1000);
}

void TimingSetting::set(std::chrono::microseconds value)
{
    overrideUs_.store(value.count() < 0 ? 0 : value.count(), std::memory_order_relaxed);
}

void TimingSetting::restore()
{
    overrideUs_.store(-1, std::memory_order_relaxed);
}

namespace timing {

void setScale(double scale)
{
    // Written as a negation so that NaN also becomes 0, which leaves non-zero defaults at the
    // floor.
    if (!(scale > 0))
        scale = 0;
    gScalePpm.store(static_cast<int64_t>(scale * 1'000'000 + 0.5), std::memory_order_relaxed);
}

double scale()
{
    return static_cast<double>(gScalePpm.load(std::memory_order_relaxed)) / 1'000'000;
}

void sleepFor(const TimingSetting& setting)
{
    std::this_thread::sleep_for(setting.duration());
}

}  // namespace timing
}  // namespace orv
