// Filters across threads: stopping while records are queued or being delivered, filters started
// from two threads at once, and a consumer slower than the file. Run these under ThreadSanitizer
// and AddressSanitizer too.

#include "FilterTestKit.h"
#include "support/Signal.h"

#include "engine/core/demux/SectionPump.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/FilterTiming.h"
#include "engine/core/runtime/Platform.h"
#include "engine/core/runtime/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <condition_variable>
#include <thread>

namespace orv {
namespace {

using test::Bytes;
using test::eventually;
using namespace std::chrono_literals;

std::vector<Bytes> numberedSections(uint8_t tableId, int count, size_t size)
{
    std::vector<Bytes> out;
    for (int i = 0; i < count; ++i)
        out.push_back(test::sectionOfSize(tableId, uint16_t(i), size, 0, uint8_t(i)));
    return out;
}

class FilterThreadsTest : public ::testing::Test {
protected:
    test::FilterPipeline pipeline;
    MessageQueue queue;
};

TEST_F(FilterThreadsTest, ReleasingAFilterWithQueuedRecordsForgetsItsNotificationsAndFreesItOnceTheConsumerMovedOn)
{
    for (int round = 0; round < 20; ++round) {
        auto filter = pipeline.sectionFilter(65536);
        filter->setDestination(&queue);
        ASSERT_EQ(filter->start(0x11), 0);
        pipeline.routeSections(0x11, numberedSections(0x42, 40, 100));
        if (round % 2 == 0)
            pipeline.drain();  // records in the filter's ring and notifications queued
        // else: records may still wait in the demux buffer or be in delivery right now
        ASSERT_EQ(filter->stop(), 0);
        filter.reset();  // released
        EXPECT_FALSE(pipeline.manager.hasChannel(0x11));
        EXPECT_EQ(pipeline.deferred.count(), 1u);
        while (auto m = queue.tryPop())
            EXPECT_EQ(m->getPayload(), nullptr);
        // The consumer has come back for more: the filter is out of its reach, and freed during
        // the scan, not at its end.
        pipeline.deferred.freeOutOfReach();
        EXPECT_EQ(pipeline.deferred.count(), 0u);
    }
}

// A consumer that took a message naming a filter just before the filter was released may still
// look at it (it reads nothing); the filter is freed only once that consumer has begun another
// pop. A filter without a destination, which no message can name, is kept to the end of the scan.
// Run under AddressSanitizer: nothing is read after it is freed.
TEST_F(FilterThreadsTest, AReleasedFilterIsFreedOnlyOnceItsConsumerHasMovedPastItsMessages)
{
    auto filter = pipeline.sectionFilter(65536);
    filter->setDestination(&queue);
    ASSERT_EQ(filter->start(0x11), 0);
    pipeline.routeSections(0x11, numberedSections(0x42, 2, 100));
    pipeline.drain();
    std::optional<Message> taken = queue.tryPop();
    ASSERT_TRUE(taken.has_value());
    auto* named = static_cast<SectionFilter*>(taken->getPayload());
    ASSERT_EQ(named, filter.get());

    filter.reset();  // released while the consumer holds its message
    pipeline.deferred.freeOutOfReach();
    EXPECT_EQ(pipeline.deferred.count(), 1u);
    EXPECT_EQ(named->read(), nullptr);  // still there, and released
    pipeline.deferred.freeOutOfReach();
    EXPECT_EQ(pipeline.deferred.count(), 1u);

    // The consumer comes back for its next message: done with the one before.
    while (auto m = queue.tryPop())
        EXPECT_EQ(m->getPayload(), nullptr);
    // Later releases free what is out of reach as they go.
    auto quiet = pipeline.sectionFilter(65536);
    ASSERT_EQ(quiet->start(0x12), 0);
    quiet.reset();  // no destination: kept to the end
    EXPECT_EQ(pipeline.deferred.count(), 1u);
    pipeline.deferred.freeOutOfReach();
    EXPECT_EQ(pipeline.deferred.count(), 1u);
    pipeline.deferred.freeAllDeferred();
    EXPECT_EQ(pipeline.deferred.count(), 0u);
}

// Blocks inside its first delivery until told to go on.
class BlockingReceiver : public SectionReceiver {
public:
    void onSection(const uint8_t*, uint32_t, int, uint16_t) override
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return go; });
        finished = true;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool go = false;
    std::atomic<bool> finished{false};
};

TEST_F(FilterThreadsTest, StopReturnsOnlyWhenTheDeliveryInProgressHasEnded)
{
    BlockingReceiver receiver;
    auto low = test::everySectionFilter(pipeline.manager, 0x11, &receiver);
    ASSERT_EQ(low->start(), 0);
    pipeline.routeSections(0x11, numberedSections(0x42, 3, 60));
    {
        std::unique_lock lock(receiver.mutex);
        ASSERT_TRUE(receiver.changed.wait_for(lock, 20s, [&] { return receiver.entered; }));
    }
    bool finishedWhenStopped = false;
    std::thread stopper([&] {
        low->stop();
        finishedWhenStopped = receiver.finished.load();
    });
    {
        std::lock_guard lock(receiver.mutex);
        receiver.go = true;
    }
    receiver.changed.notify_all();
    stopper.join();
    EXPECT_TRUE(finishedWhenStopped);
    low.reset();
    pipeline.drain();  // the other two records find no filter
}

TEST_F(FilterThreadsTest, StoppingAFilterWhoseDeliveryWaitsForRoomEndsTheWait)
{
    auto filter = pipeline.sectionFilter(1024);
    filter->setDestination(&queue);
    ASSERT_EQ(filter->start(0x11), 0);
    // Two 500-byte sections fill the ring; the third waits for the consumer, who never reads. The
    // stop comes once it waits, however slowly the dispatch thread gets there (sanitizers, load).
    pipeline.routeSections(0x11, numberedSections(0x42, 6, 500));
    ASSERT_TRUE(eventually([&] { return queue.size() == 2 && filter->deliveryWaiting(); }));
    EXPECT_EQ(filter->stop(), 0);
    EXPECT_GE(filter->droppedSections(), 1u);  // the one that waited
    filter.reset();
    pipeline.drain();
    pipeline.deferred.freeAllDeferred();
}

TEST_F(FilterThreadsTest, TwoThreadsStartingFiltersAtOnceGetOneChannelPerPidAndEverySection)
{
    for (int round = 0; round < 30; ++round) {
        SectionFilterPtr filters[2][2];
        std::barrier sync(2);
        auto starter = [&](int t) {
            for (int k = 0; k < 2; ++k)
                filters[t][k] = pipeline.sectionFilter(8192);
            sync.arrive_and_wait();
            // Both on 0x100, then each on a PID of its own.
            EXPECT_EQ(filters[t][0]->start(0x100), 0);
            EXPECT_EQ(filters[t][1]->start(uint16_t(0x101 + t)), 0);
        };
        std::thread a(starter, 0), b(starter, 1);
        a.join();
        b.join();
        EXPECT_EQ(pipeline.manager.sectionFilterCount(0x100), 2);

        pipeline.routeSections(0x100, {test::sectionOfSize(0x42, 0x100, 40)});
        pipeline.routeSections(0x101, {test::sectionOfSize(0x42, 0x101, 40)});
        pipeline.routeSections(0x102, {test::sectionOfSize(0x42, 0x102, 40)});
        pipeline.drain();
        for (int t = 0; t < 2; ++t) {
            for (int k = 0; k < 2; ++k) {
                auto got = test::readAll(*filters[t][k]);
                ASSERT_EQ(got.size(), 1u) << t << k;
                EXPECT_EQ(got[0][4], k == 0 ? 0x00 : 0x01 + t);
            }
        }

        std::thread c([&] { filters[0][0].reset(); filters[0][1].reset(); });
        std::thread d([&] { filters[1][0].reset(); filters[1][1].reset(); });
        c.join();
        d.join();
        for (uint16_t pid : {0x100, 0x101, 0x102})
            EXPECT_FALSE(pipeline.manager.hasChannel(pid));
        pipeline.deferred.freeAllDeferred();
    }
}

TEST_F(FilterThreadsTest, AConsumerThatNeverReadsCannotHoldUpTheEngineForEver)
{
    timing::filterStallLimit.set(std::chrono::milliseconds(20));
    auto stuck = pipeline.sectionFilter(1024);
    stuck->setDestination(&queue);
    ASSERT_EQ(stuck->start(0x11), 0);
    test::RecordingSectionReceiver other;
    auto otherFilter = test::everySectionFilter(pipeline.manager, 0x12, &other);
    ASSERT_EQ(otherFilter->start(), 0);

    // Two sections fill the stuck filter's ring; the third waits out the stall limit and is
    // dropped, the rest are dropped at once; the other PID's sections still get through.
    pipeline.routeSections(0x11, numberedSections(0x42, 6, 500));
    pipeline.routeSections(0x12, numberedSections(0x42, 3, 50));
    pipeline.drain();
    EXPECT_EQ(stuck->droppedSections(), 4u);
    EXPECT_EQ(other.sections().size(), 3u);

    // Once the consumer reads again, it gets what was kept, in order, and waiting resumes.
    auto kept = test::readAll(*stuck);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0][4], 0);
    EXPECT_EQ(kept[1][4], 1);
    timing::filterStallLimit.restore();
    otherFilter->stop();
}

// The whole chain over a demux read thread: the consumer reads far slower than the file is read.
TEST(FilterSlowConsumer, EverySectionArrivesInOrder)
{
    constexpr int kSections = 1000;
    test::TsBuilder ts;
    ts.sections(0x12, numberedSections(0x4E, kSections, 300));
    test::MemoryPacketSource source;
    auto demux = TsDemux::create(&source, nullptr, nullptr, nullptr);
    auto manager = PidFilterManager::create(demux.get());
    Platform platform;
    DeferredFreeList deferred;
    auto facility = FilterFacility::create(&platform, manager.get(), &deferred);
    ASSERT_NE(facility, nullptr);
    auto queue = facility->getSectionFilterFactory()->newMessageQueue();
    auto group = facility->getSectionFilterFactory()->newFilterGroup(1, 1);
    SectionFilterPtr filter = group->newSectionFilter(1024);
    filter->setDestination(queue.get());

    std::vector<uint16_t> order;
    std::thread consumer([&] {
        while (order.size() < size_t(kSections)) {
            auto m = queue->pop(20s);
            if (!m)
                break;
            if (m->getType() != kFilterDataMessage || m->getPayload() == nullptr)
                continue;
            auto* f = static_cast<SectionFilter*>(m->getPayload());
            while (SectionAccessor* s = f->read()) {
                order.push_back(s->getTableIdExtension());
                if (order.size() % 64 == 0)
                    std::this_thread::sleep_for(1ms);  // slow
            }
        }
    });
    ASSERT_EQ(filter->start(0x12), 0);
    source.append(ts.bytes());
    consumer.join();

    ASSERT_EQ(order.size(), size_t(kSections));
    for (int i = 0; i < kSections; ++i)
        ASSERT_EQ(order[size_t(i)], i);
    EXPECT_EQ(filter->droppedSections(), 0u);
    EXPECT_EQ(manager->skippedRecords(), 0u);
    filter.reset();
    manager.reset();
    demux.reset();
    deferred.freeAllDeferred();
}

TEST(FilterFacility, HandsOutFactoriesGroupsAndOneResource)
{
    EXPECT_EQ(FilterFacility::create(nullptr, nullptr), nullptr);
    test::FilterPipeline pipeline;
    Platform platform;
    auto facility = FilterFacility::create(&platform, &pipeline.manager, &pipeline.deferred);
    ASSERT_NE(facility, nullptr);
    EXPECT_EQ(facility->pool()->name(), "davic");
    EXPECT_EQ(facility->getResourceList()->getList()->size(), 1);
    EXPECT_NE(facility->getResourceList()->get(0), nullptr);
    EXPECT_EQ(facility->getResourceList()->get(1), nullptr);
    EXPECT_EQ(facility->getSectionFilterFactory()->newFilterGroup(0, 1), nullptr);
    auto group = facility->getSectionFilterFactory()->newFilterGroup(32, 1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->connect(), 0);
    EXPECT_EQ(group->count(), 32);
    auto pesGroup = facility->getPesFilterFactory()->newFilterGroup(1, 1);
    ASSERT_NE(pesGroup, nullptr);
    EXPECT_EQ(pesGroup->attach(), 0);
    EXPECT_NE(facility->getPesFilterFactory()->newMessageQueue(), nullptr);
}

// A PES filter across the PES dispatch thread, with a consumer told through its queue.
TEST_F(FilterThreadsTest, PesPacketsReachTheConsumerThroughItsQueueOnlyWithADestination)
{
    auto silent = pipeline.pesFilter();
    ASSERT_EQ(silent->start(0x300), 0);  // no destination: stores nothing
    auto filter = pipeline.pesFilter();
    filter->setDestination(&queue);
    filter->setPcrPid(0x301);
    ASSERT_EQ(filter->start(0x300), 0);
    EXPECT_EQ(filter->start(0x300), -1);

    const uint64_t pcr27 = 27000000ull * 5;
    test::TsBuilder ts;
    ts.pcrPacket(0x301, pcr27);
    ts.pcrPacket(0x302, pcr27 * 2);  // the latest PCR of any PID, not the one asked for
    for (int i = 0; i < 3; ++i)
        ts.pes(0x300, test::pesPacket(0xBD, 300, uint8_t(i)));
    ts.pes(0x300, test::pesPacket(0xBD, 10));
    pipeline.route(ts);
    pipeline.drain();

    EXPECT_EQ(silent->read(), nullptr);
    auto m = queue.tryPop();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->getType(), kFilterDataMessage);
    auto* f = static_cast<PesFilter*>(m->getPayload());
    ASSERT_EQ(f, filter.get());
    int count = 0;
    while (PesHeader* h = f->read()) {
        EXPECT_EQ(h->getStreamId(), 0xBD);
        EXPECT_EQ(h->getPcrBase(), test::pcrBase(pcr27));
        ++count;
    }
    EXPECT_EQ(count, 4);
    EXPECT_EQ(filter->stop(), 0);
    EXPECT_EQ(filter->stop(), -1);
    silent->stop();
}

// A stream handler's worker in miniature: a queue of its own, woken per batch of records, and a
// thread that reads its filter (section or PES) until it is empty at each message.
template <class FilterPtr>
class BatchedConsumer {
public:
    BatchedConsumer(FilterPtr filter, uint16_t pid) : queue_(newMessageQueue(0)), filter_(std::move(filter))
    {
        filter_->setDestination(queue_.get());
        thread_ = std::thread([this] {
            for (;;) {
                if (!queue_->waitPop()) {
                    if (queue_->isClosed())
                        return;
                    continue;
                }
                while (filter_->read() != nullptr)
                    received_.fetch_add(1);
            }
        });
        EXPECT_EQ(filter_->start(pid), 0);
    }
    ~BatchedConsumer()
    {
        filter_->stop();
        queue_->close();
        thread_.join();
        filter_.reset();
    }
    BatchedConsumer(const BatchedConsumer&) = delete;
    BatchedConsumer& operator=(const BatchedConsumer&) = delete;

    // Waits (bounded) until n records came; how many came.
    int waitFor(int n) const
    {
        eventually([&] { return received_.load() >= n; });
        return received_.load();
    }
    int received() const { return received_.load(); }

private:
    std::unique_ptr<MessageQueue> queue_;
    FilterPtr filter_;
    std::atomic<int> received_{0};
    std::thread thread_;
};
using BatchedPesConsumer = BatchedConsumer<PesFilterPtr>;

// A few records of a quiet PID reach their worker without waiting for more input: when the input
// pauses after them, and while other PIDs keep the dispatch thread busy without end. (Nobody here
// pays the wake-ups owed when it waits for anything: the test routes the packets itself and never
// waits for the dispatch thread.)
TEST(FilterBatches, ARecordOfAQuietPidWaitsForNoMoreInput)
{
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "another PID keeps the input going" : "the input pauses");
        test::FilterPipeline pipeline;
        BatchedPesConsumer quiet(pipeline.pesFilter(), 0x300);
        BatchedPesConsumer other(pipeline.pesFilter(), 0x301);
        test::TsBuilder few;
        for (int i = 0; i < 3; ++i)
            few.pes(0x300, test::pesPacket(0xBD, 100, uint8_t(i)));
        pipeline.route(few);
        test::TsBuilder more;
        for (int i = 0; i < 20; ++i)
            more.pes(0x301, test::pesPacket(0xBD, 150, uint8_t(i)));
        if (busy) {
            // (A safety net, not a judgement: the records are due within milliseconds.)
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (quiet.received() < 3 && std::chrono::steady_clock::now() < deadline)
                pipeline.route(more);
        }
        EXPECT_EQ(quiet.waitFor(3), 3);
    }
}

// The demux read thread handing sections on itself, as a file scan has it do.
class InlinePump final : public SectionPump {
public:
    explicit InlinePump(PidFilterManager& manager) : manager_(manager) {}
    bool sectionsWaiting() override { return manager_.sectionsWaiting(); }
    void pumpSections(const std::atomic<bool>&) override { manager_.dispatchSections(); }
    void wake() override {}

private:
    PidFilterManager& manager_;
};

// Sections the demux read thread hands on itself reach a worker that takes them in batches without
// waiting for more input: the input pauses after them, and the thread keeps polling for more.
TEST(FilterBatches, ASectionHandedOnInlineWaitsForNoMoreInput)
{
    test::MemoryPacketSource source;
    auto demux = TsDemux::create(&source, nullptr, nullptr, nullptr);
    auto manager = PidFilterManager::create(demux.get());
    DeferredFreeList deferred;
    SectionFilterGroup group(*manager, deferred, 1, 1);
    manager->setSectionsInline(true);
    InlinePump pump(*manager);
    demux->setSectionPump(&pump);
    {
        BatchedConsumer<SectionFilterPtr> quiet(group.newSectionFilter(65536), 0x12);
        test::TsBuilder ts;
        ts.sections(0x12, numberedSections(0x4E, 3, 300));
        source.append(ts.bytes());
        EXPECT_EQ(quiet.waitFor(3), 3);
    }
    demux->setSectionPump(nullptr);
    manager->setSectionsInline(false);
    manager.reset();
    demux.reset();
    deferred.freeAllDeferred();
}


// The end-of-input drain of a live input, over and over: each time one section comes in, the drain
// returns once the dispatch thread has handed it on, however the two threads happen to meet (the
// dispatch thread may take the section and go idle again while the drain looks at the buffers).
TEST(FilterDrain, EndsOnceEverySectionOfTheInputIsHandedOnEachTime)
{
    test::MemoryPacketSource source;
    auto demux = TsDemux::create(&source, nullptr, nullptr, nullptr);
    auto manager = PidFilterManager::create(demux.get());
    test::RecordingSectionReceiver receiver;
    auto filter = test::everySectionFilter(*manager, 0x12, &receiver);
    ASSERT_EQ(filter->start(), 0);
    constexpr int kRounds = 5000;
    for (int i = 0; i < kRounds; ++i) {
        test::TsBuilder ts;
        ts.section(0x12, test::sectionOfSize(0x4E, uint16_t(i), 40, 0, uint8_t(i)));
        source.append(ts.bytes());
        ASSERT_TRUE(source.waitUntilConsumed(20000)) << "round " << i;
        ASSERT_TRUE(manager->waitDrained(std::chrono::seconds(5))) << "round " << i;
        ASSERT_EQ(receiver.sections().size(), size_t(i + 1)) << "round " << i;
    }
    filter.reset();
    manager.reset();
    demux.reset();
}

} // namespace
} // namespace orv
