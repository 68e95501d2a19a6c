#pragma once

#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/runtime/Mutex.h"
#include "engine/core/runtime/Semaphore.h"
#include "engine/core/runtime/Thread.h"
#include "engine/core/runtime/TimerService.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string_view>

namespace orv {

// The engine's one source of operating-system services: named threads, mutexes, semaphores,
// byte-budgeted memory pools, 10 ms timers, sleeps and the process clock. Made once when the
// engine is built; making it starts the timer service and its tick thread.
class Platform {
public:
    Platform();
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    std::unique_ptr<Semaphore> newSemaphore(uint16_t initialCount);
    std::unique_ptr<Mutex> newMutex();
    // A running named thread (see Thread: default policy, stack of at least 1 MiB whatever
    // stackBytes asks), or null. The priority is not used.
    std::unique_ptr<Thread> newThread(std::string_view name, std::function<void()> entry,
                                      size_t stackBytes = 0, int priority = 0);
    std::unique_ptr<MemoryPool> newMemoryPool(std::string_view name, uint32_t budgetBytes);
    // A stopped timer of the platform's timer service (null when it has none).
    std::unique_ptr<Timer> newTimer(Timer::Callback callback);

    void sleepMs(uint32_t ms);
    void sleepSeconds(uint32_t seconds);
    // Processor time used by the process, in clock ticks of the C runtime.
    std::clock_t clock() const;

    TimerService* timerService() { return timers_.get(); }
    // Stops the timer service (the platform stays usable otherwise).
    void stopTimers();

private:
    std::unique_ptr<TimerService> timers_;
};

}  // namespace orv
