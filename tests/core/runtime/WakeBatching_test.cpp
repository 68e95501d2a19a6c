#include "engine/core/runtime/MessageQueue.h"
#include "engine/core/runtime/PointerQueue.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/runtime/WakeBatching.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {
namespace {

void* payloadOf(uintptr_t i) { return reinterpret_cast<void*>(i * 16 + 16); }
uintptr_t indexOf(void* p) { return (reinterpret_cast<uintptr_t>(p) - 16) / 16; }

// The queue of a stream handler's worker, told of its filter's records.
struct MessageSide {
    using Queue = MessageQueue;
    static constexpr uint32_t kKind = wakes::kFilterMessages;
    static constexpr size_t kMark = MessageQueue::kWakeMark;
    static std::unique_ptr<Queue> make() { return newMessageQueue(0); }
    static void push(Queue& q, uintptr_t i) { ASSERT_EQ(q.notify(payloadOf(i), false), 0); }
    static bool pop(Queue& q, uintptr_t& i)
    {
        const auto m = q.waitPop();
        if (m)
            i = indexOf(m->getPayload());
        return m.has_value();
    }
};

struct PointerSide {
    using Queue = PointerQueue;
    static constexpr uint32_t kKind = wakes::kDispatchNotices;
    static constexpr size_t kMark = PointerQueue::kWakeMark;
    static std::unique_ptr<Queue> make() { return std::make_unique<Queue>(); }
    static void push(Queue& q, uintptr_t i) { q.push(payloadOf(i)); }
    static bool pop(Queue& q, uintptr_t& i)
    {
        void* item = nullptr;
        if (q.waitPop(item) != 0)
            return false;
        i = indexOf(item);
        return true;
    }
};

// A consumer that takes `expected` entries and records them in order.
template <class Side>
class Consumer {
public:
    Consumer(typename Side::Queue& queue, size_t expected)
        : thread_([this, &queue, expected] {
              while (received() < expected) {
                  uintptr_t i = 0;
                  if (!Side::pop(queue, i))
                      continue;
                  std::lock_guard lock(mutex_);
                  got_.push_back(i);
                  changed_.notify_all();
              }
          })
    {
    }
    ~Consumer() { thread_.join(); }
    size_t received()
    {
        std::lock_guard lock(mutex_);
        return got_.size();
    }
    // Blocks until n entries arrived (a consumer left asleep hangs the test here).
    std::vector<uintptr_t> waitFor(size_t n)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return got_.size() >= n; });
        return got_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uintptr_t> got_;
    std::thread thread_;
};

template <class Side>
class BatchedWakesOf : public ::testing::Test {};
using Sides = ::testing::Types<MessageSide, PointerSide>;
TYPED_TEST_SUITE(BatchedWakesOf, Sides);

std::vector<uintptr_t> upTo(size_t n)
{
    std::vector<uintptr_t> v;
    for (size_t i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

// Fewer entries than the mark: the consumer gets them all, in order, once the producer pays.
TYPED_TEST(BatchedWakesOf, PaymentHandsOverEveryEntryBelowTheMark)
{
    const auto made = TypeParam::make();
    typename TypeParam::Queue& queue = *made;
    const size_t n = TypeParam::kMark - 1;
    Consumer<TypeParam> consumer(queue, n);
    wakes::BatchedWakes batched(TypeParam::kKind);
    for (size_t i = 0; i < n; ++i)
        TypeParam::push(queue, i);
    wakes::payOwedWakes();
    EXPECT_EQ(consumer.waitFor(n), upTo(n));
}

// Reaching the mark wakes the consumer without any payment, while the producer is still batching.
TYPED_TEST(BatchedWakesOf, TheMarkWakesTheConsumerWithoutPayment)
{
    const auto made = TypeParam::make();
    typename TypeParam::Queue& queue = *made;
    const size_t n = TypeParam::kMark * 3;
    Consumer<TypeParam> consumer(queue, n);
    wakes::BatchedWakes batched(TypeParam::kKind);
    for (size_t i = 0; i < n; ++i)
        TypeParam::push(queue, i);
    // Entries beyond the last full batch still need the payment, made here by the scope's end in
    // the other case; check the full batches first.
    EXPECT_GE(consumer.waitFor(n - TypeParam::kMark + 1).size(), n - TypeParam::kMark + 1);
    wakes::payOwedWakes();
    EXPECT_EQ(consumer.waitFor(n), upTo(n));
}

// The scope pays what is owed when it ends; another kind of queue is not batched at all.
TYPED_TEST(BatchedWakesOf, TheScopeEndPaysAndOtherKindsAreNotBatched)
{
    const auto made = TypeParam::make();
    typename TypeParam::Queue& queue = *made;
    Consumer<TypeParam> consumer(queue, 2);
    {
        wakes::BatchedWakes batched(TypeParam::kKind);
        TypeParam::push(queue, 0);
    }
    {
        const uint32_t other = TypeParam::kKind == wakes::kFilterMessages ? wakes::kDispatchNotices
                                                                          : wakes::kFilterMessages;
        wakes::BatchedWakes batched(other);
        consumer.waitFor(1);
        TypeParam::push(queue, 1);
        EXPECT_EQ(consumer.waitFor(2), upTo(2));
    }
}

// Notifications a consumer must get at once, even from a thread that batches its wake-ups: those
// of the SI cache's queues (its work is on the way to the tables the input waits for), and those
// of a filter whose ring holds a batch. Nothing is owed for them.
TEST(BatchedWakes, SomeNotificationsWakeTheConsumerAtOnce)
{
    struct Case {
        const char* what;
        MessageQueue::Wakes wakes;
        bool batchReady;
    };
    const Case cases[] = {
        {"a queue woken per message", MessageQueue::Wakes::PerMessage, false},
        {"a filter holding a batch", MessageQueue::Wakes::PerBatch, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageQueue queue(0, c.wakes);
        Consumer<MessageSide> consumer(queue, 1);
        ASSERT_TRUE(test::eventually([&] { return queue.consumerWaiting(); }));  // the consumer is asleep
        {
            wakes::BatchedWakes batched(wakes::kFilterMessages);
            ASSERT_EQ(queue.notify(payloadOf(0), c.batchReady), 0);
            EXPECT_FALSE(wakes::nextDue().has_value());
        }
        EXPECT_EQ(consumer.waitFor(1), upTo(1));
    }
}

struct CountingWake final : OwedWake {
    void payOwedWake() override { ++paid; }
    int paid = 0;
};

// A payment of one kind (the dispatch threads', say) leaves the other kind owed.
TEST(WakeLedger, PaysEachQueueOnceByKindAndForgetsDestroyedOnes)
{
    CountingWake kept;
    CountingWake gone;
    CountingWake dispatch;
    wakes::owe(&kept, wakes::kFilterMessages);
    wakes::owe(&kept, wakes::kFilterMessages);
    wakes::owe(&gone, wakes::kFilterMessages);
    wakes::owe(&dispatch, wakes::kDispatchNotices);
    wakes::forget(&gone);
    wakes::payOwedWakes(wakes::kDispatchNotices);
    EXPECT_EQ(dispatch.paid, 1);
    EXPECT_EQ(kept.paid, 0);
    EXPECT_TRUE(wakes::nextDue().has_value());
    wakes::payOwedWakes();
    wakes::payOwedWakes();
    EXPECT_EQ(kept.paid, 1);
    EXPECT_EQ(gone.paid, 0);
    EXPECT_EQ(dispatch.paid, 1);
    EXPECT_FALSE(wakes::nextDue().has_value());
}

// Sets the wake delay limit for the life of the object.
class DelayLimit {
public:
    explicit DelayLimit(std::chrono::microseconds limit) { timing::wakeDelayLimit.set(limit); }
    ~DelayLimit() { timing::wakeDelayLimit.restore(); }
    DelayLimit(const DelayLimit&) = delete;
    DelayLimit& operator=(const DelayLimit&) = delete;
};

// A wake-up falls due the delay limit after its queue first owed it; owing it again does not put
// it off, and only what has fallen due is paid as the owing thread goes.
TEST(WakeLedger, OnlyWhatHasFallenDuePaysAsTheThreadGoes)
{
    CountingWake early;
    CountingWake late;
    EXPECT_FALSE(wakes::nextDue().has_value());
    {
        DelayLimit limit(std::chrono::hours(1));
        const auto before = wakes::Clock::now();
        wakes::owe(&late, wakes::kFilterMessages);
        ASSERT_TRUE(wakes::nextDue().has_value());
        EXPECT_GE(*wakes::nextDue(), before + std::chrono::hours(1));
    }
    const auto lateDue = wakes::nextDue();
    {
        DelayLimit limit(std::chrono::microseconds(0));
        wakes::owe(&late, wakes::kFilterMessages);  // owed again: still due in an hour
        EXPECT_EQ(wakes::nextDue(), lateDue);
        wakes::owe(&early, wakes::kFilterMessages);  // due at once
        EXPECT_LE(*wakes::nextDue(), wakes::Clock::now());
    }
    wakes::payDueWakes();
    EXPECT_EQ(early.paid, 1);
    EXPECT_EQ(late.paid, 0);
    EXPECT_EQ(wakes::nextDue(), lateDue);
    wakes::payOwedWakes();
    EXPECT_EQ(late.paid, 1);
    EXPECT_FALSE(wakes::nextDue().has_value());
}

// A thread that waits for something else (room, another thread's work) still pays what falls due
// meanwhile, and gives up at its limit.
TEST(WakeLedger, AWaitPaysWhatFallsDueWhileItLasts)
{
    DelayLimit limit(std::chrono::milliseconds(20));
    CountingWake owed;
    wakes::owe(&owed, wakes::kFilterMessages);
    std::vector<std::chrono::milliseconds> slices;
    const bool came = wakes::waitPayingDue(std::chrono::seconds(20), [&](std::chrono::milliseconds slice) {
        slices.push_back(slice);
        std::this_thread::sleep_for(std::min(slice, std::chrono::milliseconds(5)));
        return owed.paid == 1;  // what this wait waits for depends on the consumer owed
    });
    EXPECT_TRUE(came);
    ASSERT_FALSE(slices.empty());
    EXPECT_LE(slices.front(), std::chrono::milliseconds(21));

    const auto start = wakes::Clock::now();
    EXPECT_FALSE(wakes::waitPayingDue(std::chrono::milliseconds(30), [](std::chrono::milliseconds slice) {
        std::this_thread::sleep_for(slice);
        return false;
    }));
    EXPECT_GE(wakes::Clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace orv
