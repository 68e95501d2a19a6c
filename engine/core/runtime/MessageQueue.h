#pragma once

#include "engine/core/runtime/BoundedQueue.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace orv {

// Message type by which a section or PES filter says that it has data ready; the payload is the
// filter itself.
inline constexpr uint32_t kFilterDataMessage = 10;

// One (payload, type) pair of a MessageQueue.
struct Message {
    void* payload = nullptr;
    uint32_t type = 0;

    void* getPayload() const { return payload; }
    uint32_t getType() const { return type; }
};

// The input queue of a worker thread that consumes filters: bounded (payload, type) pairs with
// one consumer. Pops return the message by value, so nothing handed out is overwritten later.
class MessageQueue {
public:
    static constexpr size_t kCapacity = 1536;

    // Holds kCapacity entries whatever size is asked for.
    explicit MessageQueue(int requestedSize = 0);

    // 0, or -1 (nothing stored) when kCapacity entries are pending or the queue is closed.
    int push(void* payload, uint32_t type);
    // Blocks while the queue is empty; nothing when woken by reset or close with the queue still
    // empty (callers loop).
    std::optional<Message> waitPop();
    // As waitPop, giving up after timeout (a negative timeout waits for ever).
    std::optional<Message> pop(std::chrono::milliseconds timeout);
    std::optional<Message> tryPop();

    // Sets the payload of every pending entry to null; the entries stay queued and consumers drop
    // messages without a payload. Returns 0.
    int clearPayloads();
    // Sets to null the payload of every pending entry whose payload is the given one (forgets the
    // pending notifications of a filter). Returns 0.
    int removePayload(const void* payload);
    // Empties the queue and wakes the consumer, even one that is only about to wait. Returns 0.
    int reset();

    // A closed queue refuses pushes and never blocks a consumer, until reopened.
    void close() { queue_.close(); }
    void reopen() { queue_.reopen(); }
    bool isClosed() const { return queue_.isClosed(); }
    size_t size() const { return queue_.size(); }

private:
    BoundedQueue<Message, kCapacity> queue_;
};

// For the filter factories and the stream handlers, which make their queues by this name.
std::unique_ptr<MessageQueue> newMessageQueue(int requestedSize);

}  // namespace orv
