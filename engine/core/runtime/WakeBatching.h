#pragma once

// Batched wake-ups of queue consumers. A thread that hands many entries in a row to queues whose
// consumers sleep when idle (the demux read thread announcing records to the filter dispatch
// threads, a dispatch thread or the demux read thread handing records to the stream handlers'
// workers) would wake a consumer once per entry; on a busy machine each wake-up costs more than
// the entry itself. Inside a BatchedWakes scope, the queues of the kinds named wake a sleeping
// consumer only once a batch is ready for it, and record what they owe here. What is owed is paid:
// - by payOwedWakes(), which a thread calls before it waits for the thread it hands its entries to
//   (the demux read thread, waiting for room, for input or for the tables, pays only the dispatch
//   threads then), which a dispatch thread calls once its input has paused until the earliest
//   wake-up it owes fell due (nextDue()), which the end-of-input drain calls (waitDrained), and
//   which the scope's end calls;
// - by payDueWakes() once it has been owed for timing::wakeDelayLimit: the thread calls it as it
//   goes, so that while other PIDs keep it busy a record of a quiet PID never waits for more input,
//   and a thread that waits for anything else (room in a consumer's ring, another thread's work)
//   waits in slices that end when a wake-up falls due (waitPayingDue), having woken at once only
//   the consumer it waits for.
// Nothing is reordered or held back: the consumer still takes every entry in order, and only
// sleeps longer while the producer is busy handing over more.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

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
    kFilterMessages = 1,   // MessageQueue: records of a filter for a stream handler's worker
    kDispatchNotices = 2,  // PointerQueue: records for a filter dispatch thread
};

using Clock = std::chrono::steady_clock;

// True when the calling thread batches the wake-ups of queues of that kind.
bool batching(Kind kind);
// Notes that queue, of the kind given, owes its sleeping consumer a wake-up (the calling thread
// batches); it falls due timing::wakeDelayLimit from now, or from when the queue first owed it.
void owe(OwedWake* queue, Kind kind);
// Pays every owed wake-up of the kinds given, whichever thread owes it (paying early is harmless).
void payOwedWakes(uint32_t kinds = kFilterMessages | kDispatchNotices);
// Pays the owed wake-ups that have fallen due; a load and nothing more while none is owed.
void payDueWakes();
// When the earliest owed wake-up falls due; nothing while none is owed.
std::optional<Clock::time_point> nextDue();
// A queue being destroyed: forgets what it owes; waits for a payment in progress to end.
void forget(OwedWake* queue);
// Waits by calling waitFor(slice), which returns true once what it waits for has come, until then
// or until limit has passed (false), paying the owed wake-ups as they fall due meanwhile: a thread
// that waits this way never keeps a consumer asleep on what it was given for longer than the wake
// delay limit, whatever the wait depends on.
bool waitPayingDue(std::chrono::milliseconds limit, const std::function<bool(std::chrono::milliseconds slice)>& waitFor);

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
