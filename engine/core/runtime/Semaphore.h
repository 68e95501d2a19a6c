#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orv {

// A process-private counting semaphore. Timed waits run on the monotonic clock.
class Semaphore {
public:
    explicit Semaphore(uint16_t initialCount) : count_(initialCount) {}

    // Takes one unit, waiting while there is none. Returns 0.
    int wait();
    // 0 when a unit was taken, -1 when ms milliseconds passed first (a negative ms counts as 0,
    // so timedWait(0) is tryWait).
    int timedWait(int ms);
    // 0 when a unit was taken, -1 when the count was 0.
    int tryWait();
    // Gives one unit back. Returns 0.
    int post();

private:
    std::mutex mutex_;
    std::condition_variable available_;
    uint64_t count_;
};

}  // namespace orv
