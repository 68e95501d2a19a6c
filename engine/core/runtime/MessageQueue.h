#pragma once

#include "engine/core/runtime/BoundedQueue.h"
#include "engine/core/runtime/WakeBatching.h"

#include <atomic>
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

// How far the consumer of a MessageQueue has come: the number of pops it has begun. A consumer
// that begins a pop has finished with every message it took before, so a block that only messages
// taken up to a given count could name is out of its reach once the count has moved past. Shared,
// so that it outlives its queue.
class ConsumerProgress {
public:
    uint64_t popsBegun() const { return pops_.load(std::memory_order_acquire); }
    void beginPop() { pops_.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<uint64_t> pops_{0};
};

// The input queue of a worker thread that consumes filters: bounded (payload, type) pairs with
// one consumer. Pops return the message by value, so nothing handed out is overwritten later.
//
// How its consumer is woken: a push wakes it at once. A notification of filter data (notify) does
// too, unless the queue takes its records in batches (the queue of a stream handler's worker, made
// by newMessageQueue) and the notifying thread batches its wake-ups (see WakeBatching.h): then a
// sleeping consumer is woken once a batch is ready (kWakeMark notifications wait, or the filter
// says its ring holds a batch), and otherwise the wake-up is owed and paid when the notifying
// thread waits for this consumer, when its input pauses, or at the latest when it falls due. The
// SI cache's queues are woken at once: its work is on the way to the tables the input waits for.
class MessageQueue final : private OwedWake {
public:
    static constexpr size_t kCapacity = 1536;

    enum class Wakes { PerMessage, PerBatch };

    // A consumer that takes its records in batches is woken once this many notifications wait for
    // it (when the notifying thread batches its wake-ups), unless its queue was made with another
    // mark.
    static constexpr size_t kWakeMark = 256;

    // Holds kCapacity entries whatever size is asked for.
    explicit MessageQueue(int requestedSize = 0, Wakes wakes = Wakes::PerMessage, size_t wakeMark = kWakeMark);

    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // 0, or -1 (nothing stored) when kCapacity entries are pending or the queue is closed. Wakes a
    // sleeping consumer at once.
    int push(void* payload, uint32_t type);
    // Pushes (payload, kFilterDataMessage): the filter named holds records for the consumer;
    // batchReady when it holds a batch of them. Returns what push returns.
    int notify(void* payload, bool batchReady);
    // Wakes the consumer now if it sleeps with messages pending (what notify may have owed it).
    void wakeConsumer() { queue_.wakeConsumer(); }

    // Blocks while the queue is empty; nothing when woken by reset or close with the queue still
    // empty (callers loop).
    std::optional<Message> waitPop();
    // As waitPop, giving up after timeout (a negative timeout waits for ever).
    std::optional<Message> pop(std::chrono::milliseconds timeout);
    std::optional<Message> tryPop();
    // As waitPop, but takes up to max messages at once, in order, into out: the number taken, 0
    // when woken by reset or close with the queue still empty. Counts as one pop.
    size_t waitPopMany(Message* out, size_t max);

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
    bool consumerWaiting() const { return queue_.consumerWaiting(); }

    // The consumer's progress (every pop, of any kind, counts when it begins).
    std::shared_ptr<const ConsumerProgress> progress() const { return progress_; }

private:
    void payOwedWake() override { queue_.wakeConsumer(); }

    BoundedQueue<Message, kCapacity> queue_;
    std::shared_ptr<ConsumerProgress> progress_ = std::make_shared<ConsumerProgress>();
    const Wakes wakes_;
    const size_t wakeMark_;
};

// For the filter factories and the stream handlers, which make their queues by this name: the
// queue of a worker that takes its records in batches.
std::unique_ptr<MessageQueue> newMessageQueue(int requestedSize);

}  // namespace orv
