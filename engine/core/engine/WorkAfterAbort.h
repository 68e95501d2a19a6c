#pragma once

// One share of the work a scan still does once it is aborted (StopAllowance keeps the shares and
// says what each is for and who charges it). That work grows with what the input carried (tables
// taken after the Stop, tables fed to the model, PMT components described, transport streams and
// services built and checked, list rows, elements of the exports), so each of its loops asks before
// every item whether to go on: until the scan is aborted, always; after it, while the items done
// since the abort stay within the share.
//
// The first item refused stops its loop, and every later step charged to the same share is left
// out: a list cut short says what it leaves out in one row (none that says it found nothing), a
// document cut short is not put in place, and no sum or absence is claimed from work that was not
// done.
//
// Made once by its owner and restarted for each stretch of work it allows (restart, on the
// charging thread, before any item of it). Charged (next, count, leaveOutTheRest) by one thread at
// a time; what is left (itemsLeft, stopped) may be asked from any thread meanwhile. The abort may
// come from any thread.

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
    WorkAfterAbort(std::function<bool()> aborted, uint64_t items) { restart(std::move(aborted), items); }
    // Other threads may ask a share while it lives: it is restarted, never copied.
    WorkAfterAbort(const WorkAfterAbort&) = delete;
    WorkAfterAbort& operator=(const WorkAfterAbort&) = delete;

    // The whole share again, nothing counted until aborted() says the scan is aborted.
    void restart(std::function<bool()> aborted, uint64_t items)
    {
        aborted_ = std::move(aborted);
        allowance_ = items;
        counting_ = false;
        left_.store(items, std::memory_order_relaxed);
        stopped_.store(false, std::memory_order_relaxed);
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
    // What is left needed work that was cut short (a model the checks and exports read): it is
    // left out.
    void leaveOutTheRest() { stopped_.store(true, std::memory_order_relaxed); }
    // An item was refused: the rest of the end of the input is left out.
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
    // What the items done since the abort weighed.
    uint64_t itemsAfterAbort() const { return allowance_ - left_.load(std::memory_order_relaxed); }
    // What the share has left (all of it until the abort; nothing once an item was refused).
    uint64_t itemsLeft() const { return stopped() ? 0 : left_.load(std::memory_order_relaxed); }
    // The whole share (as restarted).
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

// What a share left out of a list of programs (or of the model it reads): the list's last row
// counts it ("Rest not listed: 1200 programs, ...").
struct ListLeftOut {
    uint64_t programs = 0;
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
