#pragma once

// Batched wake-ups of queue consumers. A thread that hands many entries in a row to queues whose
// consumers sleep when idle (the demux read thread announcing records to the filter dispatch
// threads, a dispatch thread handing records to the stream handlers' workers) would wake a
// consumer once per entry; on a busy machine each wake-up costs more than the entry itself. Inside
// a BatchedWakes scope, the queues of the kinds named wake a sleeping consumer only once enough
// entries wait for it, and record what they owe here; the thread pays every owed wake-up with
// payOwedWakes() before it waits for anything (room, its own input, another thread) and when the
// scope ends. Nothing is reordered or held back: the consumer still takes every entry in order,
// and only sleeps longer while the producer is busy handing over more.

#include <cstdint>

namespace orv {

// A queue that can owe its consumer a wake-up.
class OwedWake {
public:
    // Wakes the consumer if it sleeps with entries pending.
    virtual void payOwedWake() = 0;

protected:
    ~OwedWake() = default;
};

namespace wakes {

enum Kind : uint32_t {
    kFilterMessages = 1,   // MessageQueue: records of a filter for its consumer's worker
    kDispatchNotices = 2,  // PointerQueue: records for a filter dispatch thread
};

// True when the calling thread batches the wake-ups of queues of that kind.
bool batching(Kind kind);
// Notes that queue owes its sleeping consumer a wake-up (the calling thread batches).
void owe(OwedWake* queue);
// Pays every owed wake-up, whichever thread owes it (paying early is harmless).
void payOwedWakes();
// A queue being destroyed: forgets what it owes; waits for a payment in progress to end.
void forget(OwedWake* queue);

// The calling thread batches the wake-ups of the kinds given while the scope lives, and pays what
// it owes when it ends. Not nested.
class BatchedWakes {
public:
    explicit BatchedWakes(uint32_t kinds);
    ~BatchedWakes();
    BatchedWakes(const BatchedWakes&) = delete;
    BatchedWakes& operator=(const BatchedWakes&) = delete;
};

}  // namespace wakes

}  // namespace orv
