#pragma once

// One share of the work a scan still does once it is aborted (StopAllowance keeps the shares and
// says what each is for and who charges it). That work grows with what the input carried (tables
// taken after the Stop, tables fed to the model, PMT components described, transport streams and
// services built and checked, list rows, elements of the exports), so each of its loops asks before
// every item whether to go on: until the scan is aborted, always; after it, while the items done
// since the abort stay within the share.
//
// The first item refused stops its loop, and every later step of the end of the input is left out:
// a list not filled says so in one row (none that says it found nothing), a document cut short is
// not put in place, and no sum or absence is claimed from work that was not done.
//
// Charged (next, count, leaveOutTheRest) by one thread at a time; what is left (itemsLeft,
// stopped) may be asked from any thread meanwhile. The abort may come from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace orv {

class WorkAfterAbort {
public:
    // Never stops.
    WorkAfterAbort() = default;
    // aborted: whether the scan is aborted (asked by the charging thread before each item while it
    // is not).
    WorkAfterAbort(std::function<bool()> aborted, uint64_t items)
        : aborted_(std::move(aborted)), allowance_(items), left_(items)
    {
    }
    WorkAfterAbort(const WorkAfterAbort& other) { *this = other; }
    WorkAfterAbort& operator=(const WorkAfterAbort& other)
    {
        aborted_ = other.aborted_;
        allowance_ = other.allowance_;
        left_.store(other.left_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        counting_ = other.counting_;
        stopped_.store(other.stopped_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    // Whether the next item, which weighs `items`, is done; after the abort it counts against the
    // share. Once false, false for good.
    bool next(uint64_t items = 1)
    {
        if (stopped() || !isCounting())
            return !stopped();
        const uint64_t left = left_.load(std::memory_order_relaxed);
        if (items > left) {
            stopped_.store(true, std::memory_order_relaxed);
            return false;
        }
        left_.store(left - items, std::memory_order_relaxed);
        return true;
    }
    // Counts what an item done weighed beyond what next() was told, where that is known only once
    // it is done (a transport stream, by the services it turned out to have).
    void count(uint64_t items)
    {
        if (stopped() || !isCounting())
            return;
        const uint64_t left = left_.load(std::memory_order_relaxed);
        left_.store(items < left ? left - items : 0, std::memory_order_relaxed);
    }
    // What is left needed work that was cut short (the PID usage the lists read): it is left out.
    void leaveOutTheRest() { stopped_.store(true, std::memory_order_relaxed); }
    // An item was refused: the rest of the end of the input is left out.
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
    // What the items done since the abort weighed.
    uint64_t itemsAfterAbort() const { return allowance_ - left_.load(std::memory_order_relaxed); }
    // What the share has left (all of it until the abort; nothing once an item was refused).
    uint64_t itemsLeft() const { return stopped() ? 0 : left_.load(std::memory_order_relaxed); }
    // The whole share (as made; it never changes).
    uint64_t allowance() const { return allowance_; }

private:
    bool isCounting()
    {
        if (!counting_ && aborted_ && aborted_())
            counting_ = true;
        return counting_;
    }

    std::function<bool()> aborted_;
    uint64_t allowance_ = 0;
    std::atomic<uint64_t> left_{0};
    bool counting_ = false;
    std::atomic<bool> stopped_{false};
};

// A loop's question when it may be given no share (null: never stops).
inline bool nextItem(WorkAfterAbort* work, uint64_t items = 1)
{
    return work == nullptr || work->next(items);
}

inline void countItems(WorkAfterAbort* work, uint64_t items)
{
    if (work != nullptr)
        work->count(items);
}

inline bool workStopped(const WorkAfterAbort* work)
{
    return work != nullptr && work->stopped();
}

}  // namespace orv
