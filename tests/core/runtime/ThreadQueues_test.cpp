/*
 * Runs one set of behaviour tests over four thread queues, then the checks that concern a single
 * kind. An adapter per kind turns the queue's own push, pop and wake calls into common ones that
 * work on plain integers: tag() makes a payload pointer from a number, unwrap() checks the entry's
 * other fields and turns the pointer back, and an empty pop becomes nullopt. The stress tests move
 * a consumer and the test thread through rounds counted under a mutex, with a 10 second watchdog
 * on each round.
 */
#include "engine/core/runtime/BlockingQueue.h"
#include "engine/core/runtime/MessageQueue.h"
#include "engine/core/runtime/PointerQueue.h"
#include "engine/core/runtime/RingQueue.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Distinct non-null pointers standing for payloads.
void* tag(uintptr_t i) { return reinterpret_cast<void*>(i * 16 + 16); }
// Inverse of tag(): 2 becomes 48, and (48 - 16) / 16 is 2 again. The pointer must not be null,
// since the subtraction would wrap to a huge number.
uintptr_t untag(void* p) { return (reinterpret_cast<uintptr_t>(p) - 16) / 16; }

// One adapter per queue kind, so that every behaviour they share is checked on all four.
struct MessageKind {
    using Queue = MessageQueue;
    // Must equal the number of entries the queue really accepts: the capacity test fills it
    // exactly and expects the next push to fail.
    static constexpr size_t kCapacity = 1536;
    static bool push(Queue& q, uintptr_t i) { return q.push(tag(i), 10) == 0; }
    static std::optional<uintptr_t> unwrap(std::optional<Message> m)
    {
        if (!m)
            return std::nullopt;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(m->getType(), 10u);
        return untag(m->getPayload());
    }
    static std::optional<uintptr_t> waitPop(Queue& q) { return unwrap(q.waitPop()); }
    static std::optional<uintptr_t> tryPop(Queue& q) { return unwrap(q.tryPop()); }
    static std::optional<uintptr_t> timedPop(Queue& q, std::chrono::milliseconds t) { return unwrap(q.pop(t)); }
    // Empties the queue and also makes another thread's wait return empty.
    static void wake(Queue& q) { q.reset(); }
    static size_t size(Queue& q) { return q.size(); }
};

struct RingKind {
    using Queue = RingQueue;
    static constexpr size_t kCapacity = 256;
    // The entry's number travels in word3 while the other two pointers are constant, so unwrap()
    // notices words that change places.
    static bool push(Queue& q, uintptr_t i) { return q.push(tag(1), tag(2), tag(i)) == 0; }
    static std::optional<uintptr_t> unwrap(std::optional<RingEntry> e)
    {
        if (!e)
            return std::nullopt;
        EXPECT_EQ(e->word0(), 0);
        EXPECT_EQ(e->word1(), tag(1));
        EXPECT_EQ(e->word2(), tag(2));
        return untag(e->word3());
    }
    // A bound of -1 waits without limit.
    static std::optional<uintptr_t> waitPop(Queue& q) { return unwrap(q.pop(-1)); }
    static std::optional<uintptr_t> tryPop(Queue& q) { return unwrap(q.tryPop()); }
    static std::optional<uintptr_t> timedPop(Queue& q, std::chrono::milliseconds t)
    {
        return unwrap(q.pop(static_cast<int>(t.count())));
    }
    static void wake(Queue& q) { q.clear(); }
    static size_t size(Queue& q) { return static_cast<size_t>(q.count()); }
};

struct BlockingKind {
    using Queue = BlockingQueue;
    static constexpr size_t kCapacity = 64;
    // The pid is the low 13 bits of the number, which lets unwrap() check that pointer and pid
    // come from the same push.
    static bool push(Queue& q, uintptr_t i) { return q.push(tag(i), static_cast<uint16_t>(i & 0x1FFF)) == 0; }
    static std::optional<uintptr_t> unwrap(std::optional<BlockingEntry> e)
    {
        if (!e)
            return std::nullopt;
        EXPECT_EQ(e->word0(), 0u);
        EXPECT_EQ(e->word2(), 0u);
        uintptr_t i = untag(e->word1());
        EXPECT_EQ(e->pid(), i & 0x1FFF);
        return i;
    }
    static std::optional<uintptr_t> waitPop(Queue& q) { return unwrap(q.pop(-1)); }
    static std::optional<uintptr_t> tryPop(Queue& q) { return unwrap(q.tryPop()); }
    static std::optional<uintptr_t> timedPop(Queue& q, std::chrono::milliseconds t)
    {
        return unwrap(q.pop(static_cast<int>(t.count())));
    }
    static void wake(Queue& q) { q.clear(); }
    static size_t size(Queue& q) { return static_cast<size_t>(q.count()); }
};

struct PointerKind {
    using Queue = PointerQueue;
    static constexpr size_t kCapacity = 2048;
    // Success is judged by the size growing by one, which is reliable only while no other thread
    // pops. Tests that push from a producer thread ignore the result.
    static bool push(Queue& q, uintptr_t i)
    {
        size_t before = q.size();
        q.push(tag(i));
        return q.size() == before + 1;
    }
    static std::optional<uintptr_t> unwrap(int rc, void* item)
    {
        if (rc != 0) {
            // The callers preset `item` to a non-null tag, so this fails if an unsuccessful pop
            // leaves the caller's pointer untouched.
            EXPECT_EQ(item, nullptr);
            return std::nullopt;
        }
        // A successful pop may hand out null for a removed entry, which untag() cannot take; the
        // shared tests never remove entries.
        return untag(item);
    }
    static std::optional<uintptr_t> waitPop(Queue& q)
    {
        void* item = tag(99);
        int rc = q.waitPop(item);
        return unwrap(rc, item);
    }
    static std::optional<uintptr_t> tryPop(Queue& q)
    {
        void* item = tag(99);
        int rc = q.tryPop(item);
        return unwrap(rc, item);
    }
    static std::optional<uintptr_t> timedPop(Queue& q, std::chrono::milliseconds t)
    {
        void* item = tag(99);
        int rc = q.pop(t, item);
        return unwrap(rc, item);
    }
    static void wake(Queue& q) { q.reset(); }
    static size_t size(Queue& q) { return q.size(); }
};

// The fixture is empty: each test creates its own queue, so nothing carries over from one to the
// next.
template <class Kind>
class ThreadQueue : public ::testing::Test {};
using QueueKinds = ::testing::Types<MessageKind, RingKind, BlockingKind, PointerKind>;
TYPED_TEST_SUITE(ThreadQueue, QueueKinds);

TYPED_TEST(ThreadQueue, HoldsItsCapacityRefusesOneMoreAndStaysFifoAcrossTheWrap)
{
    using K = TypeParam;
    typename K::Queue q;
    // Move the indexes off zero first so the full ring wraps.
    for (uintptr_t i = 0; i < 5; ++i)
        ASSERT_TRUE(K::push(q, 1000 + i));
    for (uintptr_t i = 0; i < 5; ++i)
        ASSERT_EQ(K::tryPop(q), 1000 + i);

    for (uintptr_t i = 0; i < K::kCapacity; ++i)
        ASSERT_TRUE(K::push(q, i)) << i;
    // The refused entry must not displace a queued one either; the loop below expects exactly 0 to
    // kCapacity - 1, in order.
    EXPECT_FALSE(K::push(q, 7777));
    EXPECT_EQ(K::size(q), K::kCapacity);
    for (uintptr_t i = 0; i < K::kCapacity; ++i)
        ASSERT_EQ(K::tryPop(q), i);
    EXPECT_EQ(K::tryPop(q), std::nullopt);
    EXPECT_TRUE(K::push(q, 1));  // room again
}

TYPED_TEST(ThreadQueue, WaitPopReturnsAnEntryPushedByAnotherThread)
{
    using K = TypeParam;
    typename K::Queue q;
    // The push may land before the consumer waits or during the wait, and the entry has to arrive
    // in both cases.
    std::thread producer([&] { K::push(q, 42); });
    std::optional<uintptr_t> got;
    while (!(got = K::waitPop(q)))  // a spurious empty return is allowed; callers loop
        ;
    EXPECT_EQ(*got, 42u);
    producer.join();
}

TYPED_TEST(ThreadQueue, ResetFromAnotherThreadReturnsNullEvenBeforeTheConsumerWaits)
{
    using K = TypeParam;
    typename K::Queue q;
    ASSERT_TRUE(K::push(q, 1));
    std::thread stopper([&] { K::wake(q); });
    stopper.join();  // the reset is over before the consumer starts to wait
    EXPECT_EQ(K::size(q), 0u);
    // The queue is empty and nobody will push, so this returns only if the queue remembered the
    // other thread's reset. Forgetting it would block the test for good.
    EXPECT_EQ(K::waitPop(q), std::nullopt);
}

TYPED_TEST(ThreadQueue, OwnResetDoesNotCutTheNextWaitShort)
{
    using K = TypeParam;
    typename K::Queue q;
    // Called by the very thread that waits next. Unlike a reset from another thread, it must leave
    // nothing behind that ends that wait.
    K::wake(q);
    std::thread producer([&] {
        // The push is held back until the consumer is waiting; an entry already queued could hide
        // a wait that is cut short.
        test::eventually([&] { return q.consumerWaiting(); });
        K::push(q, 5);
    });
    EXPECT_EQ(K::waitPop(q), 5u);
    producer.join();
}

TYPED_TEST(ThreadQueue, ClosedQueueNeverBlocksAndRefusesUntilReopened)
{
    using K = TypeParam;
    typename K::Queue q;
    ASSERT_TRUE(K::push(q, 3));
    q.close();
    EXPECT_FALSE(K::push(q, 4));
    EXPECT_EQ(K::waitPop(q), 3u);  // what was queued is still handed out
    EXPECT_EQ(K::waitPop(q), std::nullopt);
    // Closing is a lasting state, so a second wait on the drained queue must come back empty as
    // well.
    EXPECT_EQ(K::waitPop(q), std::nullopt);
    q.reopen();
    EXPECT_TRUE(K::push(q, 4));
    EXPECT_EQ(K::waitPop(q), 4u);
}

TYPED_TEST(ThreadQueue, TimedPopGivesUpAfterItsBound)
{
    using K = TypeParam;
    typename K::Queue q;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(K::timedPop(q, 20ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_EQ(K::timedPop(q, 0ms), std::nullopt);
    ASSERT_TRUE(K::push(q, 8));
    // A bound of zero still takes an entry that is already there.
    EXPECT_EQ(K::timedPop(q, 0ms), 8u);
}

// The stress rounds run on the two queues whose consumers are stopped this way in the engine (workers
// and the searcher); the other two share the same mechanism.
template <class Kind>
class ThreadQueueStress : public ::testing::Test {};
using StressKinds = ::testing::Types<MessageKind, RingKind>;
TYPED_TEST_SUITE(ThreadQueueStress, StressKinds);

// A consumer loops "wait, and on an empty return finish the round" while the other side resets
// at arbitrary moments: sometimes while the consumer waits, sometimes just before. A lost wake-up
// would leave the consumer blocked; the watchdog then fails the test instead of hanging it.
TYPED_TEST(ThreadQueueStress, TenThousandResetRoundsNeverHang)
{
    using K = TypeParam;
    constexpr int kRounds = 10000;
    typename K::Queue q;
    std::mutex m;
    std::condition_variable cv;
    int roundsDone = 0;
    std::thread consumer([&] {
        for (int round = 0; round < kRounds; ++round) {
            // An optional holding 0 still tests true, so the entry pushed in round 0 does not end
            // the round; only an empty return does.
            while (K::waitPop(q)) {
            }
            std::lock_guard lock(m);
            ++roundsDone;
            cv.notify_one();
        }
    });
    bool hung = false;
    for (int round = 0; round < kRounds && !hung; ++round) {
        // The consumer may take this entry or the reset may drop it. Either way an empty return
        // follows and finishes the round.
        if (round % 3 == 0)
            K::push(q, static_cast<uintptr_t>(round));
        K::wake(q);
        std::unique_lock lock(m);
        // Greater than, not equal: a spurious empty return can let the consumer run ahead, and
        // this side must then not wait for it. Round 0 is over once roundsDone is 1.
        hung = !cv.wait_for(lock, 10s, [&] { return roundsDone > round; });
    }
    // On a closed queue every further wait returns empty, so the consumer runs through its
    // remaining rounds and join can return.
    if (hung)
        q.close();
    consumer.join();
    EXPECT_FALSE(hung);
}

// The usual stop of a worker: set its stop flag, then close its queue. The close lands while the
// worker waits or between its test of the flag and its wait; either way it must return.
TYPED_TEST(ThreadQueueStress, TenThousandStopAndCloseRoundsNeverHang)
{
    using K = TypeParam;
    constexpr int kRounds = 10000;
    typename K::Queue q;
    std::mutex m;
    std::condition_variable cv;
    // Atomic because the worker tests it outside the mutex; the two counters below are touched
    // only with the mutex held once the worker runs.
    std::atomic<int> stopRound{-1};
    int stoppedRounds = 0;  // rounds the worker has left
    // Starts at 1 because a new queue is already open.
    int openedRounds = 1;   // rounds the queue has been opened for
    std::thread worker([&] {
        for (int round = 0; round < kRounds; ++round) {
            while (stopRound.load() < round)
                K::waitPop(q);
            std::unique_lock lock(m);
            ++stoppedRounds;
            cv.notify_all();
            // Holds the worker until the queue is open again for the next round. After round 0 it
            // needs openedRounds to reach 2; after the last round there is nothing to wait for.
            cv.wait(lock, [&] { return openedRounds > round + 1 || round + 1 == kRounds; });
        }
    });
    bool hung = false;
    for (int round = 0; round < kRounds && !hung; ++round) {
        // The flag is set before the close, so a worker woken by the close finds it set and leaves
        // its loop.
        stopRound.store(round);
        q.close();
        std::unique_lock lock(m);
        // The queue may reopen only after the worker has left the round. A worker still between
        // its flag test and its wait would otherwise find an open, empty queue and block.
        hung = !cv.wait_for(lock, 10s, [&] { return stoppedRounds > round; });
        q.reopen();
        ++openedRounds;
        cv.notify_all();
    }
    if (hung) {
        stopRound.store(kRounds);
        q.close();
    }
    worker.join();
    EXPECT_FALSE(hung);
}

TEST(MessageQueue, HoldsFifteenHundredThirtySixWhateverTheSizeAsked)
{
    // Sizes below and above the real capacity, and zero, all give the same limit: the argument
    // does not change it.
    for (int asked : {0, 128, 1500, 5000}) {
        MessageQueue q(asked);
        int accepted = 0;
        // Repeated payloads are not merged, so each push takes a place of its own until one is
        // refused.
        while (q.push(tag(1), 10) == 0)
            ++accepted;
        EXPECT_EQ(accepted, 1536) << asked;
    }
    auto made = newMessageQueue(128);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->push(tag(1), 10), 0);
}

TEST(MessageQueue, ClearPayloadsKeepsTheEntriesWithNullPayloads)
{
    MessageQueue q(128);
    q.push(tag(1), 10);
    q.push(tag(2), 3);
    // Entries keep their place and type, so the consumer still receives every notification but
    // must expect a null payload.
    EXPECT_EQ(q.clearPayloads(), 0);
    auto a = q.tryPop();
    auto b = q.tryPop();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getPayload(), nullptr);
    EXPECT_EQ(a->getType(), 10u);
    EXPECT_EQ(b->getPayload(), nullptr);
    EXPECT_EQ(b->getType(), 3u);
    EXPECT_FALSE(q.tryPop());
}

TEST(MessageQueue, RemovePayloadForgetsOnlyThatFiltersNotifications)
{
    MessageQueue q(128);
    void* f = tag(1);
    void* g = tag(2);
    q.push(f, 10);
    q.push(g, 10);
    q.push(f, 10);
    EXPECT_EQ(q.removePayload(f), 0);
    EXPECT_EQ(q.tryPop()->getPayload(), nullptr);
    EXPECT_EQ(q.tryPop()->getPayload(), g);
    // The third pop shows that removal blanks entries without dropping them; otherwise the queue
    // would be empty by now.
    EXPECT_EQ(q.tryPop()->getPayload(), nullptr);
}

// A consumer that takes what waits at once gets it in order, as many as it asked for at most, the
// rest at the next take; every take counts as one pop; a closed, empty queue hands out nothing.
TEST(MessageQueue, WaitPopManyTakesWhatWaitsInOrder)
{
    MessageQueue q(128);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(q.push(tag(i), uint32_t(i)), 0);
    // Taken before the pops and read after them, so it has to follow the live counter and not hold
    // a copy of it.
    const auto progress = q.progress();
    Message out[3];
    ASSERT_EQ(q.waitPopMany(out, 3), 3u);
    EXPECT_EQ(out[0].getPayload(), tag(1));
    EXPECT_EQ(out[1].getPayload(), tag(2));
    EXPECT_EQ(out[2].getType(), 3u);
    // Fewer entries than asked for are waiting, so the call returns with 2 and does not wait for a
    // third. Only the first two slots belong to this take.
    ASSERT_EQ(q.waitPopMany(out, 3), 2u);
    EXPECT_EQ(out[0].getPayload(), tag(4));
    EXPECT_EQ(out[1].getPayload(), tag(5));
    EXPECT_EQ(progress->popsBegun(), 2u);
    EXPECT_EQ(q.size(), 0u);
    q.close();
    EXPECT_EQ(q.waitPopMany(out, 3), 0u);
}

TEST(RingQueue, PushAndPushAltPlaceTheirWords)
{
    RingQueue q;
    ASSERT_EQ(q.push(tag(1), tag(2), tag(3)), 0);
    // The number goes to word0 and word3 stays null, whereas push() leaves word0 at 0 and fills
    // the three pointer words.
    ASSERT_EQ(q.pushAlt(tag(4), tag(5), 7), 0);
    EXPECT_EQ(q.count(), 2);
    auto table = q.tryPop();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->word0(), 0);
    EXPECT_EQ(table->word1(), tag(1));
    EXPECT_EQ(table->word2(), tag(2));
    EXPECT_EQ(table->word3(), tag(3));
    auto status = q.tryPop();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->word0(), 7);
    EXPECT_EQ(status->word1(), tag(4));
    EXPECT_EQ(status->word2(), tag(5));
    EXPECT_EQ(status->word3(), nullptr);
    // Entries are values: the first one is not overwritten by the second pop.
    EXPECT_EQ(table->word3(), tag(3));
}

TEST(RingQueue, FullPushFailsAndTheReaderStillDrainsEverything)
{
    RingQueue q;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(q.push(nullptr, nullptr, tag(static_cast<uintptr_t>(i))), 0);
    EXPECT_EQ(q.push(nullptr, nullptr, tag(999)), -1);
    // Both ways of pushing share the one limit of 256 entries.
    EXPECT_EQ(q.pushAlt(nullptr, nullptr, 1), -1);
    std::thread reader([&] {
        for (uintptr_t i = 0; i < 256; ++i) {
            auto e = q.pop(-1);
            // A failed ASSERT here leaves only the lambda; the test itself goes on to the join.
            ASSERT_TRUE(e);
            EXPECT_EQ(untag(e->word3()), i);
        }
    });
    reader.join();
    EXPECT_EQ(q.count(), 0);
}

TEST(BlockingQueue, EntryDefaultsToTheNullPid)
{
    // Zero would not do as the default, since it is a real PID in a transport stream, that of the
    // PAT.
    EXPECT_EQ(BlockingEntry{}.pid(), 0x1FFF);
}

TEST(PointerQueue, IgnoresNullAndHandsOutRemovedEntriesAsNull)
{
    PointerQueue q;
    q.push(nullptr);
    EXPECT_EQ(q.size(), 0u);
    q.push(tag(1));
    q.push(tag(2));
    q.push(tag(1));
    // Blanks both matching entries, first and third, and leaves the size at 3.
    q.removeValue(tag(1));
    EXPECT_EQ(q.size(), 3u);
    void* item = tag(9);
    // A return of 0 with a null item means a removed entry, while -1 means an empty queue. A
    // consumer has to look at both the code and the pointer.
    EXPECT_EQ(q.waitPop(item), 0);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(q.waitPop(item), 0);
    EXPECT_EQ(item, tag(2));
    EXPECT_EQ(q.tryPop(item), 0);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(q.tryPop(item), -1);
    EXPECT_EQ(item, nullptr);
}

}  // namespace
}  // namespace orv
