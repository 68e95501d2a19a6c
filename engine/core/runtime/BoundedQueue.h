#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace orv {

// The mechanism shared by the engine's thread queues: a fixed ring of Capacity entries under one
// mutex, with one condition on which the (single) consumer waits.
//
// Stopping a consumer must never hang, whatever the interleaving:
// - reset() empties the queue and leaves a wake-up for the consumer: its current wait, or, when it
//   is not waiting yet, its next wait on an empty queue, returns nothing at once. A reset that
//   lands just before the consumer starts to wait is therefore never lost. A thread is never woken
//   by its own reset (it cannot be racing itself): "reset, then wait for the next entry" on one
//   thread waits as it should.
// - close() makes every wait return nothing at once until reopen(); pushes are refused meanwhile.
// Waits are predicate waits on the monotonic clock, so spurious wake-ups and clock changes do not
// shorten or lengthen them.
template <class Entry, size_t Capacity>
class BoundedQueue {
public:
    static constexpr size_t kCapacity = Capacity;

    BoundedQueue() : entries_(std::make_unique<std::array<Entry, Capacity>>()) {}
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // Stores the entry; false (nothing stored) when Capacity entries are pending or the queue is
    // closed. Wakes the consumer either way, so a full queue is still drained.
    bool push(const Entry& entry)
    {
        bool stored = false;
        {
            std::lock_guard lock(mutex_);
            if (!closed_ && count_ < Capacity) {
                (*entries_)[(read_ + count_) % Capacity] = entry;
                ++count_;
                stored = true;
            }
        }
        ready_.notify_one();
        return stored;
    }

    // What a batched push did: whether the entry was stored, and whether the consumer sleeps on
    // entries it was not woken for (the producer then owes it a wakeConsumer()).
    struct BatchedPush {
        bool stored = false;
        bool wakeOwed = false;
    };
    // As push, but a sleeping consumer is woken only once wakeMark entries are pending (or the
    // queue is full or closed): a producer that hands over many entries in a row pays one wake-up
    // per batch instead of one per entry. The consumer never sleeps with entries pending unless
    // wakeOwed was returned (by the first entry it sleeps on), so the producer must call
    // wakeConsumer() before it waits for anything or runs out of work.
    BatchedPush pushBatched(const Entry& entry, size_t wakeMark)
    {
        BatchedPush result;
        bool wake = true;
        {
            std::lock_guard lock(mutex_);
            if (!closed_ && count_ < Capacity) {
                (*entries_)[(read_ + count_) % Capacity] = entry;
                ++count_;
                result.stored = true;
                wake = consumerWaiting_ && count_ >= wakeMark;
                // Owed once, by the first entry the consumer sleeps on.
                result.wakeOwed = consumerWaiting_ && !wake && count_ == 1;
            }
        }
        if (wake)
            ready_.notify_one();
        return result;
    }
    // Wakes the consumer when it sleeps with entries pending (pays what pushBatched owed).
    void wakeConsumer()
    {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            wake = consumerWaiting_ && count_ > 0;
        }
        if (wake)
            ready_.notify_one();
    }

    // The oldest entry, waiting while the queue is empty: for ever when timeout is negative, else
    // at most timeout. Nothing when the wait ended without an entry (time out, reset, close).
    std::optional<Entry> pop(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        waitLocked(lock, timeout);
        return takeLocked();
    }
    std::optional<Entry> pop(int timeoutMs) { return pop(std::chrono::milliseconds(timeoutMs)); }
    // As pop, but takes up to max of the oldest entries at once (in order) into out, under one
    // lock: a consumer that works through a batch in a row pays one lock and at most one sleep for
    // it. The number taken; 0 when the wait ended without an entry.
    size_t popMany(std::chrono::milliseconds timeout, Entry* out, size_t max)
    {
        std::unique_lock lock(mutex_);
        waitLocked(lock, timeout);
        return takeLocked(out, max);
    }
    std::optional<Entry> waitPop() { return pop(std::chrono::milliseconds(-1)); }

    // The oldest entry without waiting. A pending wake-up stays for the next wait.
    std::optional<Entry> tryPop()
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0)
            return std::nullopt;
        return takeLocked();
    }

    // Empties the queue and wakes the consumer (see above).
    void reset()
    {
        {
            std::lock_guard lock(mutex_);
            read_ = 0;
            count_ = 0;
            wake_ = true;
            waker_ = std::this_thread::get_id();
        }
        ready_.notify_all();
    }

    // reset() under the name the table and PID queues use; returns 0.
    int clear()
    {
        reset();
        return 0;
    }

    void close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }
    // Accepts pushes again after close(); pending entries stay, a pending wake-up is dropped.
    void reopen()
    {
        std::lock_guard lock(mutex_);
        closed_ = false;
        wake_ = false;
    }
    bool isClosed() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    size_t size() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    int count() const { return static_cast<int>(size()); }
    // Whether the consumer waits for an entry now (asleep, or woken and not yet back): what a
    // test waits for before it hands over the entry that must wake it.
    bool consumerWaiting() const
    {
        std::lock_guard lock(mutex_);
        return consumerWaiting_;
    }

    // Calls f(entry) on every pending entry, oldest first, under the lock (f may change it).
    template <class F>
    void forEachPending(F f)
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < count_; ++i)
            f((*entries_)[(read_ + i) % Capacity]);
    }

private:
    // The consumer's wait for an entry (see pop).
    void waitLocked(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout)
    {
        if (wake_ && waker_ == std::this_thread::get_id())
            wake_ = false;
        auto ready = [this] { return count_ > 0 || closed_ || wake_; };
        consumerWaiting_ = true;
        if (timeout.count() < 0)
            ready_.wait(lock, ready);
        else
            ready_.wait_for(lock, timeout, ready);
        consumerWaiting_ = false;
    }

    // Takes up to max of the oldest entries into out, in order: the number taken.
    size_t takeLocked(Entry* out, size_t max)
    {
        if (count_ == 0) {
            wake_ = false;  // the wake-up is used up by this empty return
            return 0;
        }
        const size_t taken = std::min(max, count_);
        for (size_t i = 0; i < taken; ++i)
            out[i] = (*entries_)[(read_ + i) % Capacity];
        read_ = (read_ + taken) % Capacity;
        count_ -= taken;
        return taken;
    }
    std::optional<Entry> takeLocked()
    {
        Entry entry{};
        if (takeLocked(&entry, 1) == 0)
            return std::nullopt;
        return entry;
    }

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::unique_ptr<std::array<Entry, Capacity>> entries_;
    size_t read_ = 0;
    size_t count_ = 0;
    bool closed_ = false;
    bool wake_ = false;
    bool consumerWaiting_ = false;  // the consumer is inside pop(), asleep or about to be
    std::thread::id waker_;
};

}  // namespace orv
