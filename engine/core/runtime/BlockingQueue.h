#pragma once

#include "engine/core/runtime/BoundedQueue.h"

#include <cstdint>

namespace orv {

// One entry of a BlockingQueue: kind (word0, always 0 from push), one pointer, a spare word and
// a PID.
struct BlockingEntry {
    uintptr_t kind = 0;
    void* value = nullptr;
    uintptr_t spare = 0;
    uint16_t pidValue = 0x1FFF;

    uintptr_t word0() const { return kind; }
    uint16_t pid() const { return pidValue; }
    void* word1() const { return value; }
    uintptr_t word2() const { return spare; }
};

// Bounded queue of 64 entries with one consumer: the hidden-PID tracker's queue of new PIDs.
// pop, tryPop, clear, count, close and reopen behave as those of RingQueue.
class BlockingQueue : private BoundedQueue<BlockingEntry, 64> {
    using Base = BoundedQueue<BlockingEntry, 64>;

public:
    using Base::kCapacity;

    // Stores {0, word1, 0, pid}: 0, or -1 when 64 entries are pending (or the queue is closed).
    // Wakes the consumer in both cases.
    int push(void* word1, uint16_t pid) { return Base::push(BlockingEntry{0, word1, 0, pid}) ? 0 : -1; }
    using Base::clear;
    using Base::close;
    using Base::consumerWaiting;
    using Base::count;
    using Base::isClosed;
    using Base::pop;
    using Base::reopen;
    using Base::tryPop;
};

}  // namespace orv
