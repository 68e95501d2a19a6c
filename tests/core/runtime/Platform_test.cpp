/*
 * Exercises the budgeted memory pool, the tick-driven timers, the semaphores and mutexes, and the
 * named threads, directly or through the Platform that creates them. The timer tests mostly build
 * a TimerService with false and call tick() themselves, so results depend on counted ticks and not
 * on the clock. One test goes through Platform instead and waits for its tick thread. Elapsed time
 * is checked only against lower bounds, so a slow machine cannot fail these tests.
 */
#include "engine/core/runtime/Platform.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

using namespace std::chrono_literals;

// --- Memory pool ---

TEST(MemoryPool, NeverHandsOutItsLastByte)
{
    MemoryPool pool("davic", 1000);
    // A request must leave at least one byte of the budget: 1000 of 1000 is refused, while 999
    // passes and leaves 1 byte that cannot be handed out either.
    EXPECT_EQ(pool.alloc(1000), nullptr);
    void* block = pool.alloc(999);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool.usedBytes(), 999u);
    EXPECT_EQ(pool.availableBytes(), 1u);
    EXPECT_EQ(pool.alloc(1), nullptr);  // would reach the budget
    EXPECT_EQ(pool.free(block), 0);
    EXPECT_EQ(pool.usedBytes(), 0u);
    EXPECT_EQ(pool.availableBytes(), 1000u);
    // Adding anything to SIZE_MAX wraps round to a small number, so a budget check that adds
    // before it compares could let this request through.
    EXPECT_EQ(pool.alloc(SIZE_MAX), nullptr);
}

TEST(MemoryPool, FreeOfAForeignBlockChangesNothing)
{
    MemoryPool pool("SIDatabase0", 100);
    void* mine = pool.alloc(10);
    int foreign = 0;
    // The address of a local variable was never given out by the pool: free answers -1, realloc
    // answers null, and the 10 bytes of the real block stay counted.
    EXPECT_EQ(pool.free(&foreign), -1);
    EXPECT_EQ(pool.realloc(&foreign, 5), nullptr);
    EXPECT_EQ(pool.usedBytes(), 10u);
    EXPECT_EQ(pool.free(mine), 0);
    // Once freed, the address no longer counts as a block of this pool, so it gets the same -1 as
    // a foreign one.
    EXPECT_EQ(pool.free(mine), -1);  // not twice
}

TEST(MemoryPool, ReallocKeepsContentsAndKeepsTheOldBlockWhenRefused)
{
    MemoryPool pool("p", 100);
    auto* block = static_cast<uint8_t*>(pool.allocZeroed(8));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], 0);
    std::memcpy(block, "ABCDEFGH", 8);
    // Asking for the size the block already has must return the same pointer; the next step goes
    // on using the old one.
    EXPECT_EQ(pool.realloc(block, 8), block);
    auto* grown = static_cast<uint8_t*>(pool.realloc(block, 60));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "ABCDEFGH", 8), 0);
    EXPECT_EQ(pool.usedBytes(), 60u);
    // 60 in use; 100 would reach the budget: refused, the 60-byte block stays valid.
    EXPECT_EQ(pool.realloc(grown, 100), nullptr);
    EXPECT_EQ(pool.usedBytes(), 60u);
    EXPECT_EQ(std::memcmp(grown, "ABCDEFGH", 8), 0);
    // Growing counts the old block as given back: 60 -> 99 fits.
    auto* big = static_cast<uint8_t*>(pool.realloc(grown, 99));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(pool.usedBytes(), 99u);
    // Shrinking keeps the leading bytes that still fit and gives the rest back to the budget: 99
    // used becomes 4.
    auto* small = static_cast<uint8_t*>(pool.realloc(big, 4));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(std::memcmp(small, "ABCD", 4), 0);
    EXPECT_EQ(pool.usedBytes(), 4u);
    // The remaining block is freed with the pool.
}

// --- Timers, driven tick by tick ---

struct TimerCase {
    const char* name;
    // Counted in whole ticks of 10 ms, rounded down: 25 ms is 2 ticks, 19 ms is 1.
    uint32_t timeoutMs;
    // Also rounded down to ticks; a result of 0 makes the timer one-shot.
    uint32_t periodMs;
    std::vector<int> firesOnTicks;  // within the first 10 ticks
    bool runningAfter10;
};

class TimerTicks : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerTicks, FiresOnTheExpectedTicks)
{
    const TimerCase& c = GetParam();
    TimerService service(false);
    std::vector<int> fired;
    int tick = 0;
    // The callback reads `tick` by reference, so the loop below must advance this same variable;
    // one declared in the loop would leave every record at 0.
    auto timer = service.newTimer([&](Timer&) { fired.push_back(tick); });
    timer->setTimeout(c.timeoutMs);
    timer->setPeriod(c.periodMs);
    ASSERT_EQ(timer->start(), 0);
    for (tick = 1; tick <= 10; ++tick)
        service.tick();
    EXPECT_EQ(fired, c.firesOnTicks) << c.name;
    EXPECT_EQ(timer->isRunning(), c.runningAfter10);
}

// In "periodic 10 then 30" the first countdown is 1 tick and each later one 3, giving ticks 1, 4,
// 7 and 10. A period of 9 ms rounds to 0 ticks, so that timer fires once on tick 3 and stops.
INSTANTIATE_TEST_SUITE_P(
    Table, TimerTicks,
    ::testing::Values(TimerCase{"one-shot 25 ms", 25, 0, {2}, false},
                      TimerCase{"one-shot 10 ms", 10, 0, {1}, false},
                      TimerCase{"one-shot 19 ms rounds down", 19, 0, {1}, false},
                      TimerCase{"periodic 10 then 30", 10, 30, {1, 4, 7, 10}, true},
                      TimerCase{"periodic 20 then 20", 20, 20, {2, 4, 6, 8, 10}, true},
                      TimerCase{"period below one tick is one-shot", 30, 9, {3}, false}));

TEST(Timer, StartIsRefusedWithoutACountdownOrWhenRunning)
{
    TimerService service(false);
    auto timer = service.newTimer(nullptr);
    // No timeout has been set yet, so there is nothing to count down and the start is refused.
    EXPECT_EQ(timer->start(), -1);
    timer->setTimeout(9);  // under one tick
    EXPECT_EQ(timer->getCountdown(), 0u);
    EXPECT_EQ(timer->start(), -1);
    timer->setTimeout(50);
    EXPECT_EQ(timer->start(), 0);
    EXPECT_EQ(timer->start(), -1);
    service.tick();  // no callback: it simply counts
    // 50 ms is 5 ticks, and one has passed.
    EXPECT_EQ(timer->getCountdown(), 4u);
    EXPECT_EQ(timer->stop(), 0);
    EXPECT_EQ(timer->stop(), 0);
    EXPECT_FALSE(timer->isRunning());
}

TEST(Timer, TheListHoldsAtMost255Timers)
{
    TimerService service(false);
    std::vector<std::unique_ptr<Timer>> timers;
    int started = 0;
    for (int i = 0; i < 256; ++i) {
        timers.push_back(service.newTimer(nullptr));
        timers.back()->setTimeout(100);
        if (timers.back()->start() == 0)
            ++started;
    }
    EXPECT_EQ(started, 255);
    timers.front().reset();  // destroying a running timer takes it out of the list
    // The last timer was the one refused above. Its timeout is still set, so the freed place is
    // all it needed.
    EXPECT_EQ(timers.back()->start(), 0);
}

TEST(Timer, CallbacksThatStopTimersNeverMakeTheWalkSkipOne)
{
    TimerService service(false);
    std::vector<std::string> fired;
    std::unique_ptr<Timer> a, b, c;
    // The stop happens while tick() is still walking the list. Timer b comes right after a and
    // must nevertheless fire in this same tick.
    a = service.newTimer([&](Timer& self) {
        fired.push_back("a");
        self.stop();  // a periodic timer stopping itself
    });
    b = service.newTimer([&](Timer&) { fired.push_back("b"); });
    c = service.newTimer([&](Timer&) { fired.push_back("c"); });
    for (Timer* t : {a.get(), b.get(), c.get()}) {
        t->setTimeout(10);
        t->setPeriod(10);
        ASSERT_EQ(t->start(), 0);
    }
    service.tick();
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(a->isRunning());
    fired.clear();
    service.tick();
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "c"}));
}

TEST(Platform, TimerFiresOnTheTickThread)
{
    Platform platform;
    // Declared before the timer, and so destroyed after it, because the callback posts to it from
    // another thread.
    Semaphore fired(0);
    auto timer = platform.newTimer([&](Timer&) { fired.post(); });
    ASSERT_NE(timer, nullptr);
    timer->setTimeout(10);
    ASSERT_EQ(timer->start(), 0);
    EXPECT_EQ(fired.timedWait(10000), 0);  // a bound against hanging, not a speed check
    EXPECT_FALSE(timer->isRunning());
}

// --- Semaphores and mutexes ---

TEST(Semaphore, CountsAndTimedWaitGivesUp)
{
    Semaphore s(2);
    EXPECT_EQ(s.tryWait(), 0);
    EXPECT_EQ(s.wait(), 0);
    EXPECT_EQ(s.tryWait(), -1);
    EXPECT_EQ(s.timedWait(0), -1);
    // With the count at 0, a bound of zero or less gives up at once.
    EXPECT_EQ(s.timedWait(-5), -1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.timedWait(20), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_EQ(s.post(), 0);
    EXPECT_EQ(s.timedWait(0), 0);
    // The post may come before or after the wait begins; the count keeps it in either case.
    std::thread poster([&] { s.post(); });
    EXPECT_EQ(s.wait(), 0);
    poster.join();
}

TEST(Mutex, TryLockFailsWhileAnotherThreadHoldsIt)
{
    Platform platform;
    auto m = platform.newMutex();
    ASSERT_EQ(m->lock(), 0);
    int other = 0;
    // tryLock returns the error code itself. The join comes before the read, so a plain int is
    // enough.
    std::thread t([&] { other = m->tryLock(); });
    t.join();
    EXPECT_EQ(other, EBUSY);
    EXPECT_EQ(m->unlock(), 0);
    EXPECT_EQ(m->tryLock(), 0);
    EXPECT_EQ(m->unlock(), 0);
}

// --- Named threads ---

TEST(Thread, NamedThreadsStartUnprivilegedWithALargeStack)
{
    Platform platform;
    for (const char* name : {"DemodPoll", "SICache", "ScanRunner", "Searcher"}) {
        // The new thread fills these locals and the test reads them only after join.
        char seen[32] = {};
        int policy = -1;
        sched_param param{};
        size_t stack = 0;
        // The engine's callers ask for 4096 bytes.
        auto thread = platform.newThread(name, [&] {
            pthread_getname_np(pthread_self(), seen, sizeof seen);
            pthread_getschedparam(pthread_self(), &policy, &param);
            pthread_attr_t attr;
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                pthread_attr_getstacksize(&attr, &stack);
                pthread_attr_destroy(&attr);
            }
        }, 4096, 99);
        ASSERT_NE(thread, nullptr) << name;
        EXPECT_EQ(thread->join(), 0);
        EXPECT_STREQ(seen, name);
        // Despite the 99 passed above, the thread runs under SCHED_OTHER, where Linux accepts only
        // priority 0.
        EXPECT_EQ(policy, SCHED_OTHER) << name;
        EXPECT_EQ(param.sched_priority, 0);
        EXPECT_GE(stack, Thread::kMinimumStackBytes) << name;
        EXPECT_NE(thread->join(), 0);  // once only
    }
}

TEST(Thread, LongNamesAreCutToTheSystemLimitAndStopIsCooperative)
{
    std::atomic<bool> sawStop{false};
    auto thread = Thread::start("AVeryLongThreadNameIndeed", [&] {
        // A stop request only sets a flag. The body has to poll it, or join would never return.
        while (!Thread::currentStopRequested())
            std::this_thread::yield();
        sawStop = true;
    });
    ASSERT_NE(thread, nullptr);
    // Linux thread names take 16 bytes including the terminator, which leaves 15 characters.
    EXPECT_EQ(thread->name(), "AVeryLongThread");
    thread->requestStop();
    EXPECT_TRUE(thread->stopRequested());
    EXPECT_EQ(thread->join(), 0);
    EXPECT_TRUE(sawStop);
    // The question concerns the calling thread, and nobody asked the test's own thread to stop.
    EXPECT_FALSE(Thread::currentStopRequested());
}

TEST(Platform, SleepsAndClock)
{
    Platform platform;
    auto start = std::chrono::steady_clock::now();
    platform.sleepMs(2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2ms);
    platform.sleepSeconds(0);
    EXPECT_GE(platform.clock(), 0);
    auto pool = platform.newMemoryPool("davic", 0x40000);
    // One byte less than the pool's 0x40000, the largest block it can give.
    EXPECT_NE(pool->alloc(0x3FFFF), nullptr);
    auto sem = platform.newSemaphore(1);
    EXPECT_EQ(sem->tryWait(), 0);
}

}  // namespace
}  // namespace orv
