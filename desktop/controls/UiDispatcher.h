#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include <QObject>
#include <QPointer>

namespace orv {

// Carries widget work onto the user-interface thread for the views that the
// engine writes into from its own threads.
//
// A call made on the user-interface thread runs at once, after any work still
// queued from other threads (so the order of the calls is the order on the
// screen). A call from any other thread is queued and returns at once: an engine
// thread never waits for the user-interface thread, so it can neither stall on a
// busy window nor deadlock with a window that waits for the engine. The queue is
// drained in one go on the user-interface thread, which batches the nodes and
// rows of a whole table into one pass. Nothing queued is dropped until shutdown.
//
// Once shutdown has begun (beginShutdown, or the application's aboutToQuit),
// every call returns at once and queued work is discarded.
//
// Make it on the user-interface thread and keep it as long as any view that uses
// it may be called, in practice until the process ends.
class UiDispatcher {
public:
    UiDispatcher();
    ~UiDispatcher();
    UiDispatcher(const UiDispatcher&) = delete;
    UiDispatcher& operator=(const UiDispatcher&) = delete;

    // Runs work on the user-interface thread: now when called there, else queued.
    void run(std::function<void()> work);

    // True on the thread that made the dispatcher.
    bool onUiThread() const;

    // Runs, on the user-interface thread, everything queued so far.
    // Does nothing on any other thread.
    void drain();

    // From now on every call returns at once; queued work is discarded.
    void beginShutdown();
    bool shuttingDown() const { return shutdown_.load(std::memory_order_acquire); }

private:
    void runGuarded(const std::function<void()>& work);

    QObject* receiver_;                  // lives on the user-interface thread
    std::atomic<bool> shutdown_{false};
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;  // guarded by mutex_
    bool drainPosted_ = false;                   // guarded by mutex_
};

} // namespace orv
