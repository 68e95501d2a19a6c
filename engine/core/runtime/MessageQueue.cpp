/*
 * Passes (payload, type) messages from producers to one worker through a bounded queue. Each pop
 * first counts itself in the shared progress object, then takes from the queue. A notification may
 * leave a wake-up owed to the consumer, recorded under this queue's address, which is why the
 * destructor has the queue forgotten.
 */
#include "engine/core/runtime/MessageQueue.h"

#include <algorithm>

namespace orv {

// The mark is held within 1 to kCapacity: 0 becomes 1, and 5000 becomes 1536, since more could
// never be pending.
MessageQueue::MessageQueue(int /*requestedSize*/, Wakes wakes, size_t wakeMark)
    : wakes_(wakes), wakeMark_(std::clamp<size_t>(wakeMark, 1, kCapacity))
{
}

MessageQueue::~MessageQueue()
{
    wakes::forget(this);
}

int MessageQueue::push(void* payload, uint32_t type)
{
    return queue_.push(Message{payload, type}) ? 0 : -1;
}

int MessageQueue::notify(void* payload, bool batchReady)
{
    if (wakes_ != Wakes::PerBatch || !wakes::batching(wakes::kFilterMessages))
        return push(payload, kFilterDataMessage);
    // A ready batch lowers the mark to 1, so this one message is enough to wake a sleeping
    // consumer.
    const auto result = queue_.pushBatched(Message{payload, kFilterDataMessage}, batchReady ? 1 : wakeMark_);
    if (result.wakeOwed)
        wakes::owe(this, wakes::kFilterMessages);
    return result.stored ? 0 : -1;
}

std::optional<Message> MessageQueue::waitPop()
{
    // Counted before blocking, so a consumer asleep on an empty queue already shows as done with
    // its earlier messages.
    progress_->beginPop();
    return queue_.waitPop();
}

std::optional<Message> MessageQueue::pop(std::chrono::milliseconds timeout)
{
    progress_->beginPop();
    return queue_.pop(timeout);
}

size_t MessageQueue::waitPopMany(Message* out, size_t max)
{
    progress_->beginPop();
    return queue_.popMany(std::chrono::milliseconds(-1), out, max);
}

std::optional<Message> MessageQueue::tryPop()
{
    progress_->beginPop();
    return queue_.tryPop();
}

int MessageQueue::clearPayloads()
{
    queue_.forEachPending([](Message& m) { m.payload = nullptr; });
    return 0;
}

int MessageQueue::removePayload(const void* payload)
{
    queue_.forEachPending([payload](Message& m) {
        if (m.payload == payload)
            m.payload = nullptr;
    });
    return 0;
}

int MessageQueue::reset()
{
    queue_.reset();
    return 0;
}

std::unique_ptr<MessageQueue> newMessageQueue(int requestedSize)
{
    return std::make_unique<MessageQueue>(requestedSize, MessageQueue::Wakes::PerBatch);
}

}  // namespace orv
