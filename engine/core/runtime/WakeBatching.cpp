#include "engine/core/runtime/WakeBatching.h"

#include "engine/core/runtime/Timing.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

namespace orv::wakes {

namespace {

struct Owed {
    OwedWake* queue;
    Kind kind;
    Clock::time_point due;
};

// Every owed wake-up of every batching thread. One lock: a queue that is destroyed takes itself off
// the list before anyone could wake it.
struct Ledger {
    std::mutex mutex;
    std::vector<Owed> queues;
    std::atomic<bool> any{false};  // queues is not empty; lets a thread that owes nothing skip the lock
    // The earliest due time of queues (ticks of Clock), for a look without the lock.
    std::atomic<Clock::rep> earliest{std::numeric_limits<Clock::rep>::max()};
};

Ledger& ledger()
{
    static Ledger owed;
    return owed;
}

thread_local uint32_t batchedKinds = 0;

// Under the ledger's lock, after queues changed.
void noteEarliestLocked(Ledger& owed)
{
    Clock::rep earliest = std::numeric_limits<Clock::rep>::max();
    for (const Owed& entry : owed.queues)
        earliest = std::min(earliest, entry.due.time_since_epoch().count());
    owed.earliest.store(earliest, std::memory_order_relaxed);
    owed.any.store(!owed.queues.empty(), std::memory_order_release);
}

}  // namespace

bool batching(Kind kind)
{
    return (batchedKinds & kind) != 0;
}

void owe(OwedWake* queue, Kind kind)
{
    Ledger& owed = ledger();
    const Clock::time_point due =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(timing::wakeDelayLimit.duration());
    std::lock_guard lock(owed.mutex);
    // Owed already: it stays due when it first was.
    if (std::none_of(owed.queues.begin(), owed.queues.end(), [queue](const Owed& e) { return e.queue == queue; }))
        owed.queues.push_back({queue, kind, due});
    noteEarliestLocked(owed);
}

void payOwedWakes(uint32_t kinds)
{
    Ledger& owed = ledger();
    // A thread always sees the flag it raised itself, unless another thread has paid since.
    if (!owed.any.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(owed.mutex);
    auto paid = std::partition(owed.queues.begin(), owed.queues.end(),
                               [kinds](const Owed& e) { return (e.kind & kinds) == 0; });
    // Under the lock: a queue being destroyed waits in forget() until these calls are done.
    for (auto it = paid; it != owed.queues.end(); ++it)
        it->queue->payOwedWake();
    owed.queues.erase(paid, owed.queues.end());
    noteEarliestLocked(owed);
}

void payDueWakes()
{
    Ledger& owed = ledger();
    if (!owed.any.load(std::memory_order_acquire))
        return;
    const Clock::time_point now = Clock::now();
    if (now.time_since_epoch().count() < owed.earliest.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(owed.mutex);
    auto due = std::partition(owed.queues.begin(), owed.queues.end(),
                              [now](const Owed& e) { return e.due > now; });
    for (auto it = due; it != owed.queues.end(); ++it)
        it->queue->payOwedWake();
    owed.queues.erase(due, owed.queues.end());
    noteEarliestLocked(owed);
}

std::optional<Clock::time_point> nextDue()
{
    Ledger& owed = ledger();
    if (!owed.any.load(std::memory_order_acquire))
        return std::nullopt;
    std::lock_guard lock(owed.mutex);
    if (owed.queues.empty())
        return std::nullopt;
    return Clock::time_point(Clock::duration(owed.earliest.load(std::memory_order_relaxed)));
}

void forget(OwedWake* queue)
{
    Ledger& owed = ledger();
    std::lock_guard lock(owed.mutex);
    owed.queues.erase(std::remove_if(owed.queues.begin(), owed.queues.end(),
                                     [queue](const Owed& e) { return e.queue == queue; }),
                      owed.queues.end());
    noteEarliestLocked(owed);
}

bool waitPayingDue(std::chrono::milliseconds limit, const std::function<bool(std::chrono::milliseconds slice)>& waitFor)
{
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        Clock::time_point until = deadline;
        if (const std::optional<Clock::time_point> due = nextDue())
            until = std::min(until, *due);
        const auto slice = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (waitFor(std::max(slice, std::chrono::milliseconds(0))))
            return true;
        if (Clock::now() >= deadline)
            return false;
        payDueWakes();
    }
}

BatchedWakes::BatchedWakes(uint32_t kinds)
{
    batchedKinds = kinds;
}

BatchedWakes::~BatchedWakes()
{
    batchedKinds = 0;
    payOwedWakes();
}

}  // namespace orv::wakes
