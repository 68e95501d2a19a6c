#pragma once

// What a section filter and a PES filter share on the consumer's side: the low filter of the PID
// filter manager that feeds them (made at each start), the delivery ring with its destination
// queue, and the release to the deferred-free list. Low is PfmSectionFilter or PfmPesFilter.

#include "engine/core/filters/DeferredFreeList.h"
#include "engine/core/filters/FilterDelivery.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/MessageQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace orv {

template <class Low>
class FilterEndpoint {
public:
    FilterEndpoint(const FilterEndpoint&) = delete;
    FilterEndpoint& operator=(const FilterEndpoint&) = delete;

    // 0, or -1 when not started. Once it returns, nothing more is stored.
    int stop()
    {
        std::lock_guard lock(control_);
        if (!lowFilter_)
            return -1;
        // A delivery waiting for room or for the queue gives up before the manager waits for it.
        delivery_.ring().cancelWriter();
        const int result = lowFilter_->stop();
        lowFilter_.reset();
        return result;
    }
    bool started() const
    {
        std::lock_guard lock(control_);
        return lowFilter_ != nullptr;
    }
    int setDestination(MessageQueue* queue)
    {
        delivery_.setDestination(queue);
        return 0;
    }
    int clearDestination()
    {
        delivery_.setDestination(nullptr);
        return 0;
    }

    uint16_t getPid() const { return pid_.load(std::memory_order_relaxed); }
    size_t ringCapacity() const { return delivery_.ring().capacity(); }
    // Back-pressure on the dispatch thread (on by default).
    void setWaitForRoom(bool wait) { delivery_.setWaitForRoom(wait); }
    uint64_t droppedRecords() const { return delivery_.dropped(); }
    // A delivery is waiting for room in the ring now (back-pressure on the dispatch thread).
    bool deliveryWaiting() const { return delivery_.ring().writerWaiting(); }
    uint64_t lostNotifications() const { return delivery_.lostNotifications(); }

protected:
    FilterEndpoint(PidFilterManager& manager, DeferredFreeList& deferred, size_t ringCapacity, size_t headerSize,
                   size_t lengthBytes, size_t linearCopyLimit)
        : manager_(manager), deferred_(deferred), delivery_(ringCapacity, headerSize, lengthBytes, linearCopyLimit)
    {
    }
    ~FilterEndpoint() = default;

    // Under control_: starts the prepared low filter on pid and keeps it; 0, or -1 (the low filter
    // stays the caller's, to ask why).
    int startLow(std::unique_ptr<Low>& low, uint16_t pid)
    {
        delivery_.ring().allowWriter();
        if (low->start() != 0)
            return -1;
        lowFilter_ = std::move(low);
        pid_.store(pid, std::memory_order_relaxed);
        return 0;
    }
    bool canStart() const { return !lowFilter_ && !released_.load(std::memory_order_acquire); }
    bool released() const { return released_.load(std::memory_order_acquire); }
    // The next record for the consumer; false when none (or released).
    bool nextRecord(FilterRing::Record& record) { return !released() && delivery_.ring().next(record); }
    void flushRing() { delivery_.ring().flush(); }
    void cancelWriter() { delivery_.ring().cancelWriter(); }

    // Stops, forgets the notifications still queued at the destination and hands self to the
    // deferred-free list, which frees it once the destination's consumer has moved past the last
    // message that could name it (a filter without a destination is kept to the end of the scan).
    template <class Self>
    void releaseSelf(Self* self)
    {
        stop();
        released_.store(true, std::memory_order_release);
        std::shared_ptr<const ConsumerProgress> consumer;
        if (MessageQueue* queue = delivery_.destination()) {
            delivery_.setDestination(nullptr);
            queue->removePayload(self);
            consumer = queue->progress();
        }
        deferred_.addDeferredFree(std::shared_ptr<void>(std::unique_ptr<Self>(self)), std::move(consumer));
    }

    PidFilterManager& manager_;
    DeferredFreeList& deferred_;
    mutable std::mutex control_;  // start, stop, release
    std::unique_ptr<Low> lowFilter_;
    std::atomic<uint16_t> pid_{0x1FFF};
    std::atomic<bool> released_{false};
    FilterDelivery delivery_;
};

} // namespace orv
