#include "engine/core/runtime/WakeBatching.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace orv::wakes {

namespace {

// Every owed wake-up of every batching thread. One lock: a queue that is destroyed takes itself off
// the list before anyone could wake it.
struct Ledger {
    std::mutex mutex;
    std::vector<OwedWake*> queues;
    std::atomic<bool> any{false};  // queues is not empty; lets a thread that owes nothing skip the lock
};

Ledger& ledger()
{
    static Ledger owed;
    return owed;
}

thread_local uint32_t batchedKinds = 0;

}  // namespace

bool batching(Kind kind)
{
    return (batchedKinds & kind) != 0;
}

void owe(OwedWake* queue)
{
    Ledger& owed = ledger();
    std::lock_guard lock(owed.mutex);
    if (std::find(owed.queues.begin(), owed.queues.end(), queue) == owed.queues.end())
        owed.queues.push_back(queue);
    owed.any.store(true, std::memory_order_release);
}

void payOwedWakes()
{
    Ledger& owed = ledger();
    // A thread always sees the flag it raised itself, unless another thread has paid since.
    if (!owed.any.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(owed.mutex);
    owed.any.store(false, std::memory_order_relaxed);
    // Under the lock: a queue being destroyed waits in forget() until these calls are done.
    for (OwedWake* queue : owed.queues)
        queue->payOwedWake();
    owed.queues.clear();
}

void forget(OwedWake* queue)
{
    Ledger& owed = ledger();
    std::lock_guard lock(owed.mutex);
    owed.queues.erase(std::remove(owed.queues.begin(), owed.queues.end(), queue), owed.queues.end());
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
