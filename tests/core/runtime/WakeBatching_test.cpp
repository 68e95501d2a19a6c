#include "engine/core/runtime/MessageQueue.h"
#include "engine/core/runtime/PointerQueue.h"
#include "engine/core/runtime/WakeBatching.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {
namespace {

void* payloadOf(uintptr_t i) { return reinterpret_cast<void*>(i * 16 + 16); }
uintptr_t indexOf(void* p) { return (reinterpret_cast<uintptr_t>(p) - 16) / 16; }

struct MessageSide {
    using Queue = MessageQueue;
    static constexpr uint32_t kKind = wakes::kFilterMessages;
    static constexpr size_t kMark = MessageQueue::kWakeMark;
    static void push(Queue& q, uintptr_t i) { ASSERT_EQ(q.push(payloadOf(i), kFilterDataMessage), 0); }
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
    typename TypeParam::Queue queue;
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
    typename TypeParam::Queue queue;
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
    typename TypeParam::Queue queue;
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

struct CountingWake final : OwedWake {
    void payOwedWake() override { ++paid; }
    int paid = 0;
};

TEST(WakeLedger, PaysEachQueueOnceAndForgetsDestroyedOnes)
{
    CountingWake kept;
    CountingWake gone;
    wakes::owe(&kept);
    wakes::owe(&kept);
    wakes::owe(&gone);
    wakes::forget(&gone);
    wakes::payOwedWakes();
    wakes::payOwedWakes();
    EXPECT_EQ(kept.paid, 1);
    EXPECT_EQ(gone.paid, 0);
}

}  // namespace
}  // namespace orv
