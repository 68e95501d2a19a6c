#pragma once

#include "engine/core/runtime/BoundedQueue.h"

#include <cstdint>

namespace orv {

// One entry of a RingQueue: a status word and three pointers. As a table sink of the SI cache,
// {0, sinkArg, source, table} delivers a table and {status, sinkArg, source, null} a status, so
// the reader tells them apart by word0. The searcher reads word1 as the table-kind label and
// word3 as the table object.
struct RingEntry {
    intptr_t status = 0;
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;

    intptr_t word0() const { return status; }
    void* word1() const { return a; }
    void* word2() const { return b; }
    void* word3() const { return c; }
};

// Bounded queue of 256 four-word entries with one consumer: the searcher's queue of complete
// tables and the SI cache's wait for a requested table.
//
// pop(timeoutMs): the oldest entry; when the queue is empty, waits until an entry arrives, the
// queue is cleared or closed (timeoutMs negative), or at most timeoutMs milliseconds; nothing when
// it is still empty. clear() empties the queue and wakes the consumer, even one only about to wait.
class RingQueue : private BoundedQueue<RingEntry, 256> {
    using Base = BoundedQueue<RingEntry, 256>;

public:
    using Base::kCapacity;

    // Stores {0, a, b, c}: 0, or -1 when 256 entries are pending (or the queue is closed). Wakes
    // the consumer in both cases.
    int push(void* a, void* b, void* c) { return Base::push(RingEntry{0, a, b, c}) ? 0 : -1; }
    // Stores {status, a, b, null}; results as push.
    int pushAlt(void* a, void* b, intptr_t status)
    {
        return Base::push(RingEntry{status, a, b, nullptr}) ? 0 : -1;
    }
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
