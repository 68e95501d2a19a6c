#include "engine/core/filters/FilterDelivery.h"

#include "engine/core/filters/FilterTiming.h"
#include "engine/core/runtime/MessageQueue.h"
#include "engine/core/runtime/WakeBatching.h"

#include <chrono>

namespace orv {

bool FilterDelivery::deliver(uint8_t* header, const uint8_t* data, size_t n, void* payload)
{
    MessageQueue* queue = destination();
    if (!ring_.canEverHold(n)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (!ring_.hasRoomFor(n)) {
        // Without a destination nobody is told to read: waiting could last for ever.
        // Whoever is to make room must be awake for the records it holds before this thread waits,
        // and the dispatch threads go on with what this thread announced; the other consumers it
        // owes a wake-up get it as it falls due.
        if (queue != nullptr)
            queue->wakeConsumer();
        wakes::payOwedWakes(wakes::kDispatchNotices);
        if (queue == nullptr || !waitForRoom_.load(std::memory_order_relaxed) ||
            ring_.waitForRoom(n) != FilterRing::WaitResult::Room) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            // Still remind the consumer (once, without waiting) of what the ring holds, so a
            // consumer that lost its earlier messages comes back for it.
            if (queue != nullptr && queue->push(payload, kFilterDataMessage) != 0)
                lostNotifications_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        queue = destination();
    }
    ring_.write(header, data, n);
    if (queue != nullptr)
        notify(queue, payload);
    return true;
}

void FilterDelivery::notify(MessageQueue* queue, void* payload)
{
    // A consumer that takes its records in batches is woken once the ring holds one.
    if (queue->notify(payload, ring_.holdsBatch()) == 0)
        return;
    // A full queue wakes its consumer, but another consumer may still be owed a wake-up.
    wakes::payOwedWakes();
    // The queue is full: wait for the consumer to take messages, looking again now and then. The
    // record is in the ring whatever happens, so a consumer that reads until its filter is empty
    // still gets it with its next notification.
    const auto stallLimit = timing::filterStallLimit.duration();
    auto lastProgress = std::chrono::steady_clock::now();
    uint64_t readSeen = ring_.recordsRead();
    for (;;) {
        if (queue->isClosed() || destination() != queue || ring_.stalled() ||
            !ring_.waitForReader(timing::filterQueueFullPoll.duration()))
            break;
        if (queue->push(payload, kFilterDataMessage) == 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (ring_.recordsRead() != readSeen) {
            readSeen = ring_.recordsRead();
            lastProgress = now;
        } else if (now - lastProgress >= stallLimit) {
            ring_.markStalled();
            break;
        }
    }
    lostNotifications_.fetch_add(1, std::memory_order_relaxed);
}

} // namespace orv
