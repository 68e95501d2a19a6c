#include "engine/core/scan/ScanEventQueue.h"

namespace orv {

int ScanEventQueue::post(int32_t a, int32_t b, int32_t c, int32_t type)
{
    // Notified under the lock: the waiting driver may free the queue as soon as it has the event,
    // so the poster must not touch the queue after releasing it.
    std::lock_guard lock(mutex_);
    if (pending_ >= kCapacity)
        return -1;
    ring_[(readIndex_ + pending_) % kCapacity] = Event{type, a, b, c};
    ++pending_;
    posted_.notify_all();
    return 0;
}

const ScanEventQueue::Event* ScanEventQueue::takeLocked()
{
    if (pending_ == 0)
        return nullptr;
    event_ = ring_[readIndex_];
    readIndex_ = (readIndex_ + 1) % kCapacity;
    --pending_;
    return &event_;
}

const ScanEventQueue::Event* ScanEventQueue::waitNext(int32_t)
{
    std::unique_lock lock(mutex_);
    const uint64_t clears = clears_;
    posted_.wait(lock, [&] { return pending_ > 0 || clears_ != clears; });
    return takeLocked();
}

const ScanEventQueue::Event* ScanEventQueue::pollNext()
{
    std::lock_guard lock(mutex_);
    return takeLocked();
}

int ScanEventQueue::clear()
{
    {
        std::lock_guard lock(mutex_);
        pending_ = 0;
        ++clears_;
    }
    posted_.notify_all();
    return 0;
}

}  // namespace orv
