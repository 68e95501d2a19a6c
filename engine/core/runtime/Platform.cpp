/*
 * Hands out operating-system services as objects the caller owns, each made on request. Only
 * timers depend on shared state: the timer service made in the constructor, which stopTimers and
 * the destructor stop. Stopping does not discard the service object, so newTimer still passes
 * requests to it afterwards.
 */
#include "engine/core/runtime/Platform.h"

#include <chrono>
#include <thread>

namespace orv {

Platform::Platform() : timers_(std::make_unique<TimerService>(true)) {}

Platform::~Platform()
{
    stopTimers();
}

std::unique_ptr<Semaphore> Platform::newSemaphore(uint16_t initialCount)
{
    return std::make_unique<Semaphore>(initialCount);
}

std::unique_ptr<Mutex> Platform::newMutex()
{
    return std::make_unique<Mutex>();
}

std::unique_ptr<Thread> Platform::newThread(std::string_view name, std::function<void()> entry,
                                            size_t stackBytes, int /*priority*/)
{
    return Thread::start(name, std::move(entry), stackBytes);
}

std::unique_ptr<MemoryPool> Platform::newMemoryPool(std::string_view name, uint32_t budgetBytes)
{
    return std::make_unique<MemoryPool>(name, budgetBytes);
}

std::unique_ptr<Timer> Platform::newTimer(Timer::Callback callback)
{
    if (!timers_)
        return nullptr;
    return timers_->newTimer(std::move(callback));
}

void Platform::sleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Platform::sleepSeconds(uint32_t seconds)
{
    // Widened to 64 bits before multiplying: 5,000,000 seconds is 5,000,000,000 ms, more than 32
    // bits hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(uint64_t{seconds} * 1000));
}

std::clock_t Platform::clock() const
{
    return std::clock();
}

void Platform::stopTimers()
{
    if (timers_)
        timers_->stop();
}

}  // namespace orv
