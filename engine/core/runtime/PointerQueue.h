#pragma once

#include "engine/core/runtime/BoundedQueue.h"
#include "engine/core/runtime/WakeBatching.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace orv {

// Bounded queue of 2048 pointers with one consumer: wakes the PID filter manager's dispatch
// threads.
class PointerQueue final : private OwedWake {
public:
    static constexpr size_t kCapacity = 2048;
    // A sleeping dispatch thread is woken once this many items wait for it when the pushing thread
    // batches its wake-ups (see WakeBatching.h).
    static constexpr size_t kWakeMark = 32;

    PointerQueue() = default;
    ~PointerQueue() { wakes::forget(this); }
    PointerQueue(const PointerQueue&) = delete;
    PointerQueue& operator=(const PointerQueue&) = delete;

    // A null item is ignored; when 2048 are pending (or the queue is closed) the item is dropped.
    // Whether the item was stored.
    bool push(void* item)
    {
        if (item == nullptr)
            return false;
        bool stored = false;
        if (wakes::batching(wakes::kDispatchNotices)) {
            const auto result = queue_.pushBatched(item, kWakeMark);
            stored = result.stored;
            if (result.wakeOwed)
                wakes::owe(this, wakes::kDispatchNotices);
        } else {
            stored = queue_.push(item);
        }
        if (!stored)
            dropped_.fetch_add(1, std::memory_order_relaxed);
        pushes_.fetch_add(1, std::memory_order_release);
        return stored;
    }
    // Wakes the consumer now if it sleeps with items pending (the pusher holds a batch for it).
    void wakeConsumer() { queue_.wakeConsumer(); }
    // Items ever offered and items dropped: a consumer that does not wait on the queue compares
    // them with what it saw last to learn cheaply whether anything came (or was lost).
    uint64_t pushCount() const { return pushes_.load(std::memory_order_acquire); }
    uint64_t dropCount() const { return dropped_.load(std::memory_order_relaxed); }
    // 0 with item set (null for an entry removed by removeValue: readers skip those), or -1 with
    // item null when the wait ended with the queue still empty (reset, close).
    int waitPop(void*& item) { return take(queue_.waitPop(), item); }
    int pop(std::chrono::milliseconds timeout, void*& item) { return take(queue_.pop(timeout), item); }
    int tryPop(void*& item) { return take(queue_.tryPop(), item); }
    // Empties the queue and wakes the consumer, even one that is only about to wait. Returns 0.
    int reset()
    {
        queue_.reset();
        return 0;
    }
    // Sets to null every pending entry equal to item; the entries stay queued.
    void removeValue(const void* item)
    {
        queue_.forEachPending([item](void*& e) {
            if (e == item)
                e = nullptr;
        });
    }
    size_t size() const { return queue_.size(); }
    bool consumerWaiting() const { return queue_.consumerWaiting(); }

    void close() { queue_.close(); }
    void reopen() { queue_.reopen(); }
    bool isClosed() const { return queue_.isClosed(); }

private:
    void payOwedWake() override { queue_.wakeConsumer(); }

    static int take(std::optional<void*> popped, void*& item)
    {
        item = popped ? *popped : nullptr;
        return popped ? 0 : -1;
    }

    BoundedQueue<void*, kCapacity> queue_;
    std::atomic<uint64_t> pushes_{0};
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace orv
