#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orv {

// A named engine thread ("DemodPoll", "SICache", "ScanRunner", "Searcher").
//
// It starts as an ordinary unprivileged thread: the default scheduling policy, whatever its
// creator runs at, and a stack of at least kMinimumStackBytes, whatever size is asked for. The name
// (at most 15 characters, the system's limit) is set before the entry runs, so it shows in
// debuggers and in /proc.
class Thread {
public:
    static constexpr size_t kMinimumStackBytes = size_t{1} << 20;

    // The running thread, or null when it cannot be created.
    static std::unique_ptr<Thread> start(std::string_view name, std::function<void()> entry,
                                         size_t stackBytes = 0);

    // A thread that was neither joined nor stopped keeps running on its own (it is detached).
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Waits for the end of the thread; the POSIX result (0, or an error when already joined or
    // when called from the thread itself).
    int join();
    // Asks the thread to end: its entry sees stopRequested() and returns. Threads are never
    // cancelled, so they always release their locks and resources on the way out.
    void requestStop();
    bool stopRequested() const;
    // On the thread itself: whether the Thread that runs it was asked to stop (false on threads
    // not made by Thread).
    static bool currentStopRequested();

    const std::string& name() const;

private:
    struct State;
    explicit Thread(std::shared_ptr<State> state) : state_(std::move(state)) {}
    static void* run(void* arg);

    std::shared_ptr<State> state_;
    pthread_t handle_{};
    bool joinable_ = false;
};

}  // namespace orv
