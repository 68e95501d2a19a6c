/*
 * Counts timers down tick by tick, on a thread of its own or through direct calls to tick(), and
 * runs their callbacks at zero. A timer gets its countdown first, then joins the service's list
 * through start(), and tick() walks that list. The list and the timers' counters share the
 * service's mutex, which is recursive so that a callback can start or stop timers while tick()
 * holds it.
 */
#include "engine/core/runtime/TimerService.h"

#include "engine/core/runtime/Timing.h"

#include <pthread.h>

namespace orv {

Timer::~Timer()
{
    std::lock_guard lock(service_.mutex_);
    if (running_)
        service_.running_.remove(this);
}

int Timer::setTimeout(uint32_t ms)
{
    std::lock_guard lock(service_.mutex_);
    // Whole ticks, rounded down: 25 ms gives 2, and 9 ms gives 0, which start() refuses. The
    // period is cleared as well, so setPeriod() has to come after this call.
    countdown_ = ms / 10;
    period_ = 0;
    return 0;
}

int Timer::setPeriod(uint32_t ms)
{
    std::lock_guard lock(service_.mutex_);
    period_ = ms / 10;
    return 0;
}

uint32_t Timer::getCountdown() const
{
    std::lock_guard lock(service_.mutex_);
    return countdown_;
}

int Timer::start()
{
    std::lock_guard lock(service_.mutex_);
    if (running_ || countdown_ == 0)
        return -1;
    if (service_.running_.add(this) != 0)
        return -1;
    running_ = true;
    // Started during a tick (from a callback): its first count is on the next tick.
    lastTick_ = service_.tickSerial_;
    return 0;
}

int Timer::stop()
{
    std::lock_guard lock(service_.mutex_);
    if (!running_)
        return 0;
    if (!service_.running_.remove(this))
        return -1;
    running_ = false;
    return 0;
}

bool Timer::isRunning() const
{
    std::lock_guard lock(service_.mutex_);
    return running_;
}

TimerService::TimerService(bool startTickThread)
{
    if (startTickThread)
        thread_ = std::thread([this] { tickLoop(); });
}

TimerService::~TimerService()
{
    stop();
}

std::unique_ptr<Timer> TimerService::newTimer(Timer::Callback callback)
{
    return std::unique_ptr<Timer>(new Timer(*this, std::move(callback)));
}

void TimerService::stop()
{
    {
        std::lock_guard lock(stopMutex_);
        stopFlag_ = true;
    }
    stopSignal_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TimerService::tickLoop()
{
    pthread_setname_np(pthread_self(), "TimerTick");
    std::unique_lock lock(stopMutex_);
    while (!stopFlag_) {
        if (stopSignal_.wait_for(lock, timing::timerTick.duration(), [this] { return stopFlag_; }))
            break;
        // Released during the tick so that stop() can set the flag while callbacks run; the loop
        // sees it before waiting again.
        lock.unlock();
        tick();
        lock.lock();
    }
}

void TimerService::tick()
{
    std::lock_guard lock(mutex_);
    uint64_t serial = ++tickSerial_;
    // Each pass takes the first timer in list order that has not had this tick yet, so timers
    // that callbacks start or stop never make the walk skip or repeat one.
    for (;;) {
        Timer* timer = nullptr;
        for (Timer* t : running_) {
            if (t->lastTick_ != serial) {
                timer = t;
                break;
            }
        }
        if (timer == nullptr)
            break;
        timer->lastTick_ = serial;
        // From a countdown of 3, two ticks continue here and the third fires. A countdown set to 0
        // on a running timer fires at its next tick.
        if (timer->countdown_ > 0 && --timer->countdown_ > 0)
            continue;
        if (timer->callback_)
            timer->callback_(*timer);
        if (!timer->running_)
            continue;  // the callback stopped it
        // Read after the callback, so a period set or cleared there decides whether the timer
        // stays listed.
        if (timer->period_ > 0) {
            timer->countdown_ = timer->period_;
        } else {
            running_.remove(timer);
            timer->running_ = false;
        }
    }
}

}  // namespace orv
