#pragma once

#include "engine/core/runtime/Vector.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orv {

class TimerService;

// A countdown in ticks of 10 ms, one-shot or periodic, run by a TimerService.
// Destroying a timer takes it out of its service's list; the service must outlive its timers.
class Timer {
public:
    using Callback = std::function<void(Timer&)>;

    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // countdown = ms / 10 ticks, one-shot. Returns 0.
    int setTimeout(uint32_t ms);
    // Reload of period = ms / 10 ticks after each firing (0: one-shot). Returns 0.
    int setPeriod(uint32_t ms);
    uint32_t getCountdown() const;
    // 0 once in the service's list; -1 when already running, when the countdown is 0 or when the
    // list is full (255 timers).
    int start();
    // 0 (also when it was not running); -1 when it could not be taken out of the list.
    int stop();
    bool isRunning() const;

private:
    friend class TimerService;
    Timer(TimerService& service, Callback callback) : service_(service), callback_(std::move(callback)) {}

    TimerService& service_;
    Callback callback_;
    uint32_t countdown_ = 0;
    uint32_t period_ = 0;
    bool running_ = false;
    uint64_t lastTick_ = 0;
};

// Runs the timers: every tick (timing::timerTick, 10 ms) each running timer, in list order and
// exactly once, counts down and fires when it reaches 0 (then reloads its period, or leaves the
// list when it has none). Callbacks run on the tick thread with the service's lock held; they may
// start or stop timers (the walk never skips or repeats one), but must not destroy the timer that
// is firing.
class TimerService {
public:
    static constexpr int kMaxTimers = 255;

    // Without the tick thread, ticks are given by calling tick() (tests).
    explicit TimerService(bool startTickThread = true);
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    std::unique_ptr<Timer> newTimer(Timer::Callback callback);
    // Ends the tick thread, if it runs.
    void stop();
    // One tick.
    void tick();

private:
    friend class Timer;
    void tickLoop();

    mutable std::recursive_mutex mutex_;
    Vector<Timer*> running_{kMaxTimers + 1};
    uint64_t tickSerial_ = 0;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopFlag_ = false;
    std::thread thread_;
};

}  // namespace orv
