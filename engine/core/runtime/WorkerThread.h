#pragma once

// The thread of one stream handler's worker (FilterWorker): a joinable thread whose stack comes
// from the process's pool of worker stacks and goes back to it once the thread is joined.
//
// Why a pool: a scan runs up to 511 handlers, each a thread. When the system's library frees a
// thread's stack at the join, beyond the few it keeps, it unmaps it, and unmapping memory of a
// process whose threads run on several processors makes each of them flush its address cache: a
// few tenths of a millisecond per join, half the time a Stop took to join 511 handlers one after
// another. A stack the pool hands out is made once (with a guard page below it) and kept: joining
// costs nothing more, and the next scan's handlers take the same stacks.
//
// The pool keeps as many stacks as there ever were worker threads at once (at most some hundreds
// of kStackBytes each, of address space; only the pages the threads touched are resident).

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace orv {

class WorkerThread {
public:
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' frames are larger.
    static constexpr size_t kStackBytes = size_t{1} << 20;
#else
    // A worker's deepest path (a callback writing a record through the output file) takes a few
    // tens of kilobytes.
    static constexpr size_t kStackBytes = size_t{256} << 10;
#endif

    WorkerThread() = default;
    // Joins the thread when it still runs.
    ~WorkerThread() { join(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts entry on a new thread: false when no thread could be made (or one runs already).
    bool start(std::function<void()> entry);
    // Waits for the end of the thread and gives its stack back to the pool; nothing when none runs.
    void join();
    bool joinable() const { return stack_ != nullptr; }

    // Stacks made so far, and of them those free now (for tests and tools).
    static size_t stacksMade();
    static size_t stacksFree();

private:
    static void* run(void* self);

    pthread_t handle_{};
    void* stack_ = nullptr;
    std::function<void()> entry_;
};

}  // namespace orv
