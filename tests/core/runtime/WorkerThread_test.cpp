// The threads of the stream handlers' workers: each runs its entry on a stack of the pool, and a
// joined thread's stack is taken again by the next one, so that however many handlers a scan
// runs and ends, no stack is made (or unmapped) twice.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/runtime/WorkerThread.h"

namespace orv::test {
namespace {

TEST(WorkerThread, EachThreadRunsItsEntryAndTheJoinedThreadsStacksAreTakenAgain)
{
    constexpr size_t kThreads = 64;
    std::atomic<size_t> ran{0};
    const auto round = [&] {
        std::vector<std::unique_ptr<WorkerThread>> threads;
        for (size_t i = 0; i < kThreads; ++i) {
            threads.push_back(std::make_unique<WorkerThread>());
            EXPECT_TRUE(threads.back()->start([&ran] { ran.fetch_add(1); }));
            EXPECT_TRUE(threads.back()->joinable());
        }
        for (auto& thread : threads) {
            thread->join();
            EXPECT_FALSE(thread->joinable());
        }
    };
    round();
    EXPECT_EQ(ran.load(), kThreads);
    const size_t made = WorkerThread::stacksMade();
    EXPECT_GE(WorkerThread::stacksFree(), kThreads);
    round();
    round();
    EXPECT_EQ(ran.load(), 3 * kThreads);
    EXPECT_EQ(WorkerThread::stacksMade(), made) << "a joined thread's stack is taken again";
}

TEST(WorkerThread, AThreadStartsOnceUntilJoinedAndItsDestructorJoinsIt)
{
    std::atomic<int> ran{0};
    {
        WorkerThread thread;
        EXPECT_TRUE(thread.start([&ran] { ran.fetch_add(1); }));
        EXPECT_FALSE(thread.start([&ran] { ran.fetch_add(10); }));
    }
    EXPECT_EQ(ran.load(), 1);
    WorkerThread again;
    again.join();  // nothing runs: nothing to wait for
    EXPECT_FALSE(again.joinable());
}

// A worker's stack holds what its deepest path keeps there (a message batch, a formatted line,
// the output file's buffers) many times over.
TEST(WorkerThread, TheStackHoldsAFewTensOfKilobytes)
{
    std::atomic<size_t> sum{0};
    WorkerThread thread;
    ASSERT_TRUE(thread.start([&sum] {
        volatile unsigned char bytes[WorkerThread::kStackBytes / 4];
        for (size_t i = 0; i < sizeof bytes; i += 512)
            bytes[i] = static_cast<unsigned char>(1 + i / 512 % 200);
        size_t total = 0;
        for (size_t i = 0; i < sizeof bytes; i += 512)
            total += bytes[i];
        sum.store(total);
    }));
    thread.join();
    EXPECT_GT(sum.load(), 0u);
}

}  // namespace
}  // namespace orv::test
