#pragma once

// What a section filter and a PES filter share on the dispatch side: their ring, the destination
// queue of their consumer and the counts of what could not be handed on. Delivery waits rather
// than drops: for room in the ring while the consumer reads (when it has a destination to be told
// through), and for room in the consumer's queue; a stopped filter, a closed or changed queue or a
// consumer stuck for the stall limit ends the wait, and what is lost then is counted.

#include "engine/core/filters/FilterRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orv {

class MessageQueue;

class FilterDelivery {
public:
    FilterDelivery(size_t capacity, size_t headerSize, size_t lengthBytes, size_t linearCopyLimit)
        : ring_(capacity, headerSize, lengthBytes, linearCopyLimit)
    {
    }

    FilterRing& ring() { return ring_; }
    const FilterRing& ring() const { return ring_; }

    void setDestination(MessageQueue* queue) { destination_.store(queue, std::memory_order_release); }
    MessageQueue* destination() const { return destination_.load(std::memory_order_acquire); }
    // Back-pressure on (the default) or off: off, a record that finds the ring full is dropped.
    void setWaitForRoom(bool wait) { waitForRoom_.store(wait, std::memory_order_relaxed); }

    // On the dispatch thread: stores one record (header of the ring's header size, then n bytes)
    // and tells the consumer with (payload, type 10). False when the record was dropped.
    bool deliver(uint8_t* header, const uint8_t* data, size_t n, void* payload);

    // Records dropped (ring full without waiting, too large for the ring, consumer stuck, filter
    // stopped while waiting) and notifications that never reached the consumer's queue.
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    uint64_t lostNotifications() const { return lostNotifications_.load(std::memory_order_relaxed); }

private:
    void notify(MessageQueue* queue, void* payload);

    FilterRing ring_;
    std::atomic<MessageQueue*> destination_{nullptr};
    std::atomic<bool> waitForRoom_{true};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> lostNotifications_{0};
};

} // namespace orv
