#include "engine/core/runtime/WorkGate.h"

namespace orv {

void WorkGate::leave(uint64_t count)
{
    if (count == 0)
        return;
    uint64_t current = outstanding_.load(std::memory_order_acquire);
    uint64_t next = 0;
    do {
        // More leaves than enters would wrap the count and hold every waiter for good.
        next = current > count ? current - count : 0;
    } while (!outstanding_.compare_exchange_weak(current, next, std::memory_order_acq_rel));
    if (next == 0) {
        // Under the mutex, so that a waiter between its check and its wait cannot miss the wake.
        std::lock_guard lock(mutex_);
        cleared_.notify_all();
    }
}

bool WorkGate::waitClear(const std::atomic<bool>& stop, std::chrono::milliseconds limit)
{
    if (outstanding() == 0)
        return true;
    std::unique_lock lock(mutex_);
    cleared_.wait_for(lock, limit,
                      [&] { return outstanding() == 0 || stop.load(std::memory_order_acquire); });
    return outstanding() == 0;
}

void WorkGate::wake()
{
    std::lock_guard lock(mutex_);
    cleared_.notify_all();
}

}  // namespace orv
