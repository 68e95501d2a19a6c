#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orv {

// Counts work handed to another thread and not yet finished, so that the thread that hands it over
// can wait until the other side has caught up. enter() and leave() are cheap when nobody waits.
class WorkGate {
public:
    WorkGate() = default;
    WorkGate(const WorkGate&) = delete;
    WorkGate& operator=(const WorkGate&) = delete;

    void enter(uint64_t count = 1) { outstanding_.fetch_add(count, std::memory_order_acq_rel); }
    // Finishes count items; the last one wakes the waiters.
    void leave(uint64_t count = 1);
    uint64_t outstanding() const { return outstanding_.load(std::memory_order_acquire); }

    // Waits until nothing is outstanding, stop is set (after a wake()), or the limit passed.
    // True when nothing is outstanding.
    bool waitClear(const std::atomic<bool>& stop, std::chrono::milliseconds limit);
    // Wakes every waiter so that it looks at its stop flag.
    void wake();

private:
    std::atomic<uint64_t> outstanding_{0};
    std::mutex mutex_;
    std::condition_variable cleared_;
};

}  // namespace orv
