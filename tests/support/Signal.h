#pragma once

// A flag one thread raises and others wait for: how a test lets one thread go on once another has
// reached a point, never by sleeping for a while and hoping it got there.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orv::test {

class Signal {
public:
    void raise()
    {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }
    bool raised() const
    {
        std::lock_guard lock(mutex_);
        return raised_;
    }
    // True once raised; false when limit passed first (a safety net: a test that waits for a
    // signal never hangs for good).
    bool waitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return raised_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// Waits until pred holds, looking again every 100 microseconds, for a state that no signal tells
// of (a count inside the engine); false when limit passed first.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

}  // namespace orv::test
