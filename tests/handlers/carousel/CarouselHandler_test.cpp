// The carousel stream handler over the engine's real filter stack: a demultiplexer fed on the test
// thread, the PID filter manager with its dispatch threads and the filter facility. PID requests,
// association tags, section routing, tap errors, the handler's lifecycle and the carousels that
// share a PID.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "CarouselFixtures.h"
#include "core/filters/FilterTestKit.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/runtime/MessageQueue.h"
#include "engine/core/runtime/Platform.h"
#include "engine/handlers/carousel/CarouselStreamHandler.h"
#include "engine/handlers/carousel/DsmccSectionView.h"
#include "engine/si/tables/PmtTable.h"
#include "si/tables/TestSectionSet.h"

namespace orv::test {
namespace {

constexpr uint16_t kCarouselPid = 0x0101;

Bytes streamIdentifier(uint8_t tag) { return descriptor(0x52, Bytes{tag}); }

std::unique_ptr<PmtTable> pmtWithTags(const std::vector<std::pair<uint16_t, uint8_t>>& pidTags, uint8_t version = 0)
{
    std::vector<PmtStream> streams;
    for (const auto& [pid, tag] : pidTags)
        streams.push_back({0x0B, pid, streamIdentifier(tag)});
    SectionHeader header;
    header.version = version;
    TestSectionSet set(0x0100, {pmt(5, 0x1FFF, {}, streams, header)});
    return newPmtTable(set, nullptr);
}

class CarouselHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        facility = FilterFacility::create(&platform, &pipeline.manager, &pipeline.deferred);
        ASSERT_NE(facility, nullptr);
        handler = newCarouselStreamHandler(&violations, 2, facility.get(), out.path() + "/carousel", 5);
        ASSERT_NE(handler, nullptr);
    }
    void TearDown() override
    {
        handler.reset();
        facility.reset();
    }
    void route(const std::vector<Bytes>& sections, uint16_t pid = kCarouselPid)
    {
        pipeline.routeSections(pid, sections);
        pipeline.drain();
    }

    TempFolder out;
    FilterPipeline pipeline;
    Platform platform;
    std::unique_ptr<FilterFacility> facility;
    RecordingViolationSink violations;
    std::unique_ptr<CarouselStreamHandler> handler;
};

TEST_F(CarouselHandlerTest, ACarouselPidIsOpenedOnceHoweverOftenAndFromWhereverItIsAskedFor)
{
    handler->setPid(0x1FFF);
    EXPECT_EQ(handler->sectionWorker().openPidCount(), 0u);

    handler->setPid(kCarouselPid);
    handler->setPid(kCarouselPid);
    handler->onPmt(pmtWithTags({{kCarouselPid, 0x0B}, {0x0102, 0x0C}}).get());
    handler->requestAssociationTag(0x0B);
    EXPECT_EQ(handler->sectionWorker().openPidCount(), 1u);
    EXPECT_EQ(pipeline.manager.sectionFilterCount(kCarouselPid), 1);

    // Two threads asking for the same PID at once.
    std::thread other([&] { handler->requestAssociationTag(0x0C); });
    handler->requestAssociationTag(0x0C);
    other.join();
    EXPECT_EQ(handler->sectionWorker().openPidCount(), 2u);
    EXPECT_EQ(pipeline.manager.sectionFilterCount(0x0102), 1);

    // A tag the PMT does not list opens nothing.
    handler->requestAssociationTag(0x0D);
    EXPECT_EQ(handler->sectionWorker().openPidCount(), 2u);
}

TEST_F(CarouselHandlerTest, AssociationTagsMapThroughTheStreamIdentifiersOfTheLatestPmt)
{
    handler->onPmt(pmtWithTags({{0x0201, 0x0B}, {0x0202, 0x0C}}).get());
    EXPECT_EQ(handler->associationTags().lookup(0x0C), 0x0202);
    EXPECT_EQ(handler->associationTags().lookup(0x0E), 0);
    // A new PMT moves tag 0x0C to another PID; the pair of 0x0B stays.
    handler->onPmt(pmtWithTags({{0x0203, 0x0C}}, 1).get());
    EXPECT_EQ(handler->associationTags().lookup(0x0C), 0x0203);
    EXPECT_EQ(handler->associationTags().lookup(0x0B), 0x0201);
    handler->requestAssociationTag(0x0C);
    EXPECT_TRUE(handler->sectionWorker().isOpen(0x0203));
    EXPECT_FALSE(handler->sectionWorker().isOpen(0x0202));
}

TEST_F(CarouselHandlerTest, SectionsReachTheDownloadSideExceptStreamDescriptors)
{
    handler->setPid(kCarouselPid);
    handler->start();
    const Bytes gateway = serviceGatewayInfo(ior(kindBytes("srg"), 1, key32(1), 0x0B));
    route({dsmccSection(dsi(transactionId(1, 0), gateway)), dsmccSection(Bytes{0x01}, 0x3D, 0x0001, 1),
           dsmccSection(dii(transactionId(1, 1), 1, 4066, {{1, 10, 1, biopModuleInfo({})}})),
           dsmccSection(Bytes(20, 0x00), 0x3E), dsmccSection(ddb(1, 1, 1, 0, countingBytes(10)), 0x3C, 1)});
    handler->stop();
    // Counters are read after stop has joined the worker: every delivered section is in.
    EXPECT_EQ(handler->getSectionCount(), 4u);
    EXPECT_EQ(handler->getDsiCount(), 1u);
    EXPECT_EQ(handler->getDiiCount(), 1u);
    EXPECT_EQ(handler->getBlockCount(), 1u);
    EXPECT_EQ(handler->getModuleFileCount(), 1u);
    EXPECT_TRUE(handler->isCarousel());
    EXPECT_FALSE(handler->isSoftwareUpdate());
    EXPECT_EQ(handler->returnOne(), 1);
    EXPECT_EQ(handler->getLastEventCount(), 0u);
    EXPECT_EQ(violations.items(), 1);
}

TEST_F(CarouselHandlerTest, AnUnresolvedServiceGatewayTapIsReportedOncePerNewDsiVersion)
{
    handler->onPmt(pmtWithTags({{kCarouselPid, 0x0B}}).get());
    handler->setPid(kCarouselPid);
    handler->start();
    const Bytes gateway = serviceGatewayInfo(
        iorOf(kindBytes("srg"), {biopProfile({objectLocation(1, 1, key32(1)), connBinder({tap(7, 0x16, 0x63, deliverySelector())})})}));
    route({dsmccSection(dsi(transactionId(1, 0), gateway)), dsmccSection(dsi(transactionId(1, 0), gateway)),
           dsmccSection(dsi(transactionId(2, 0), gateway)), dsmccSection(dsi(transactionId(2, 0), gateway))});
    handler->stop();
    const std::string row = "Carousel.TapError|0|Program 5 carousel unresolved Tap ID(7), use=0x16, tag(99)";
    EXPECT_EQ(rowTexts(violations), (std::vector<std::string>{row, row}));
    EXPECT_EQ(handler->getDsiCount(), 2u);
}

TEST_F(CarouselHandlerTest, AFourthSectionListenerIsRefused)
{
    // The handler registers two: the stream descriptor monitor and the download side.
    EXPECT_EQ(handler->sectionWorker().addSectionListener({}), -1);
    EXPECT_EQ(handler->sectionWorker().addSectionListener([](const DsmccSectionView&) {}), 0);
    EXPECT_EQ(handler->sectionWorker().addSectionListener([](const DsmccSectionView&) {}), -1);
}

// A whole object carousel in sections: DSI naming the gateway, DII of one module, its DDB.
std::vector<Bytes> oneFileCarousel()
{
    const Bytes module = concatAll(
        {biopMessage(key32(1), kindBytes("srg"), {}, directoryBody({binding(nameId("hello.txt"), kindBytes("fil"), ior(kindBytes("fil"), 1, key32(2)))})),
         biopMessage(key32(2), kindBytes("fil"), {}, fileBody(ascii("hello")))});
    return {dsmccSection(dsi(transactionId(1, 0), serviceGatewayInfo(ior(kindBytes("srg"), 1, key32(1))))),
            dsmccSection(dii(transactionId(1, 1), 1, 4066, {{1, uint32_t(module.size()), 1, biopModuleInfo({})}})),
            dsmccSection(ddb(1, 1, 1, 0, module), 0x3C, 1)};
}

TEST_F(CarouselHandlerTest, StopWithoutStartAndASecondStopWriteNothing)
{
    handler->onPmt(pmtWithTags({{kCarouselPid, 0x0B}}).get());
    handler->setPid(kCarouselPid);
    route(oneFileCarousel());
    EXPECT_EQ(handler->stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/carousel/ObjectCarousel"));

    handler->start();
    handler->stop();
    EXPECT_EQ(readText(out.path() + "/carousel/ObjectCarousel/SRG//hello.txt"), "hello");
    EXPECT_EQ(handler->getObjectCount(), 2u);
    std::filesystem::remove_all(out.path() + "/carousel/ObjectCarousel");
    handler->stop();
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/carousel/ObjectCarousel"));
    EXPECT_EQ(handler->getObjectCount(), 2u);
    // The filters closed at the first stop.
    EXPECT_EQ(pipeline.manager.sectionFilterCount(kCarouselPid), 0);
}

TEST_F(CarouselHandlerTest, ReleaseWithoutStopClosesTheFilters)
{
    handler->setPid(kCarouselPid);
    handler->start();
    route(oneFileCarousel());
    EXPECT_EQ(pipeline.manager.sectionFilterCount(kCarouselPid), 1);
    handler.reset();
    EXPECT_EQ(pipeline.manager.sectionFilterCount(kCarouselPid), 0);
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/carousel/ObjectCarousel"));
}

TEST(CarouselHandlerSharing, TheCarouselsOfAScanProcessTheirSectionsOnOneThreadInStreamOrder)
{
    // Two carousels of one scan; their sections alternate in the stream. Each section is known by
    // its PID and table_id_extension.
    FilterPipeline pipeline;
    Platform platform;
    auto facility = FilterFacility::create(&platform, &pipeline.manager, &pipeline.deferred);
    TempFolder out;
    RecordingViolationSink violations;
    auto share = std::make_shared<CarouselScanShare>();
    std::mutex mutex;
    std::vector<std::pair<uint16_t, uint16_t>> seen;
    std::set<std::thread::id> threads;
    std::vector<std::unique_ptr<CarouselStreamHandler>> handlers;
    for (uint16_t pid : {uint16_t(0x0101), uint16_t(0x0102)}) {
        handlers.push_back(newCarouselStreamHandler(&violations, 2, facility.get(),
                                                    out.path() + "/carousel" + std::to_string(pid), 1, share));
        handlers.back()->sectionWorker().addSectionListener([&](const DsmccSectionView& section) {
            std::lock_guard lock(mutex);
            seen.emplace_back(section.getPid(), section.getTableIdExtension());
            threads.insert(std::this_thread::get_id());
        });
        handlers.back()->setPid(pid);
        handlers.back()->start();
    }
    // Each section handed to the filters before the next is routed, as a file scan does.
    std::vector<std::pair<uint16_t, uint16_t>> sent;
    for (uint16_t n = 0; n < 200; ++n) {
        const uint16_t pid = (n % 3 == 0) ? 0x0102 : 0x0101;
        pipeline.routeSections(pid, {dsmccSection(Bytes(8 + n % 50, 0x00), 0x3E, n)});
        pipeline.drain();
        sent.emplace_back(pid, n);
    }
    // The second carousel stops first: the first goes on to its end.
    handlers[1]->stop();
    handlers[0]->stop();
    EXPECT_EQ(seen, sent);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(handlers[0]->getSectionCount() + handlers[1]->getSectionCount(), 200u);
    handlers.clear();
    EXPECT_EQ(share->memory.used(), 0u);
}

// Holds the dispatch thread when it hands one section (by table_id_extension) to a carousel,
// until opened, so that sections queue up behind it.
class Gate {
public:
    explicit Gate(uint16_t number) : number_(number) {}
    void onSection(const DsmccSectionView& section)
    {
        if (section.getTableIdExtension() != number_)
            return;
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void waitHeld()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    const uint16_t number_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool open_ = false;
};

// Carousels of one scan on shared PIDs, over the real filter stack: each records the sections its
// listeners are handed, by PID and table_id_extension, in one list for all of them.
class SharedPidTest : public ::testing::Test {
protected:
    struct Seen {
        int carousel;
        uint16_t pid;
        uint16_t number;
        bool operator==(const Seen&) const = default;
    };

    void SetUp() override
    {
        facility = FilterFacility::create(&platform, &pipeline.manager, &pipeline.deferred);
        ASSERT_NE(facility, nullptr);
    }
    void TearDown() override
    {
        handlers.clear();
        facility.reset();
    }
    // A started carousel whose third listener records what it is handed, then passes it to the
    // gate.
    CarouselStreamHandler& add(Gate* gate = nullptr)
    {
        const int index = int(handlers.size());
        handlers.push_back(newCarouselStreamHandler(&violations, 2, facility.get(),
                                                    out.path() + "/carousel" + std::to_string(index), 1, share));
        handlers.back()->sectionWorker().addSectionListener([this, index, gate](const DsmccSectionView& section) {
            {
                std::lock_guard lock(mutex);
                seen.push_back({index, section.getPid(), section.getTableIdExtension()});
            }
            seenMore.notify_all();
            if (gate != nullptr)
                gate->onSection(section);
        });
        handlers.back()->start();
        return *handlers.back();
    }
    // Private sections numbered first to last on the PID, each handed to the filters before the
    // next is routed, as a file scan does.
    void route(uint16_t pid, uint16_t first, uint16_t last)
    {
        for (uint16_t n = first; n <= last; ++n) {
            pipeline.routeSections(pid, {dsmccSection(Bytes(8, 0x00), 0x3E, n)});
            pipeline.drain();
        }
    }
    // Waits until the carousel was handed `count` sections of the PID (bounded: a test never hangs
    // for good); false when they did not come.
    bool waitSeen(int carousel, uint16_t pid, size_t count)
    {
        std::unique_lock lock(mutex);
        return seenMore.wait_for(lock, std::chrono::seconds(20), [&] {
            return size_t(std::count_if(seen.begin(), seen.end(), [&](const Seen& s) {
                       return s.carousel == carousel && s.pid == pid;
                   })) >= count;
        });
    }
    std::vector<Seen> seenBy(int carousel, uint16_t pid)
    {
        std::lock_guard lock(mutex);
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.carousel == carousel && s.pid == pid)
                out.push_back(s);
        return out;
    }
    static std::vector<Seen> numbered(int carousel, uint16_t pid, uint16_t first, uint16_t last)
    {
        std::vector<Seen> out;
        for (uint16_t n = first; n <= last; ++n)
            out.push_back({carousel, pid, n});
        return out;
    }

    TempFolder out;
    FilterPipeline pipeline;
    Platform platform;
    std::unique_ptr<FilterFacility> facility;
    RecordingViolationSink violations;
    std::shared_ptr<CarouselScanShare> share = std::make_shared<CarouselScanShare>();
    std::vector<std::unique_ptr<CarouselStreamHandler>> handlers;
    std::mutex mutex;
    std::condition_variable seenMore;
    std::vector<Seen> seen;
};

TEST_F(SharedPidTest, CarouselsOnOnePidReadItThroughOneFilterEachFromItsJoinToItsLeave)
{
    Gate gate(10);
    CarouselStreamHandler& a = add(&gate);
    CarouselStreamHandler& b = add();
    CarouselStreamHandler& c = add();
    a.setPid(kCarouselPid);
    route(kCarouselPid, 0, 4);
    b.setPid(kCarouselPid);
    route(kCarouselPid, 5, 10);
    // Sections 11 to 14 wait behind section 10 when c joins: c takes none of them, as a filter of
    // its own started now would.
    gate.waitHeld();
    route(kCarouselPid, 11, 14);
    c.setPid(kCarouselPid);
    gate.open();
    route(kCarouselPid, 15, 19);
    EXPECT_EQ(pipeline.manager.sectionFilterCount(kCarouselPid), 1);
    EXPECT_EQ(share->dispatch->openFilterCount(), 1u);

    // b leaves after every section delivered before; c is released without a stop; a goes on.
    b.stop();
    route(kCarouselPid, 20, 22);
    handlers[2].reset();
    route(kCarouselPid, 23, 25);
    EXPECT_EQ(pipeline.manager.sectionFilterCount(kCarouselPid), 1);
    // An aborted scan's carousels drop what is delivered from then on.
    ASSERT_TRUE(waitSeen(0, kCarouselPid, 26));
    facility->setAborting(true);
    route(kCarouselPid, 26, 27);
    a.stop();
    EXPECT_EQ(pipeline.manager.sectionFilterCount(kCarouselPid), 0);
    EXPECT_EQ(share->dispatch->openFilterCount(), 0u);
    EXPECT_EQ(share->dispatch->filtersMade(), 1u);

    EXPECT_EQ(seenBy(0, kCarouselPid), numbered(0, kCarouselPid, 0, 25));
    EXPECT_EQ(seenBy(1, kCarouselPid), numbered(1, kCarouselPid, 5, 19));
    const std::vector<Seen> third = seenBy(2, kCarouselPid);
    ASSERT_GE(third.size(), 5u);
    ASSERT_LE(third.size(), 8u);
    EXPECT_EQ(std::vector<Seen>(third.begin(), third.begin() + 5), numbered(2, kCarouselPid, 15, 19));
    EXPECT_TRUE(std::equal(third.begin(), third.end(), numbered(2, kCarouselPid, 15, 22).begin()));
    // Each section goes to the carousels in the order they joined.
    std::lock_guard lock(mutex);
    for (size_t i = 1; i < seen.size(); ++i) {
        if (seen[i].number == seen[i - 1].number) {
            EXPECT_GT(seen[i].carousel, seen[i - 1].carousel) << "section " << seen[i].number;
        }
    }
}

TEST_F(SharedPidTest, ACarouselThatJoinsWhileTheDispatchQueueIsFullNeitherWaitsNorTakesWhatWasQueued)
{
    // The thread holds section 0 while sections 1 to 1536 fill its queue; the join of a second
    // carousel made then returns at once (the thread may need the carousel's locks to go on).
    constexpr uint16_t kQueued = uint16_t(MessageQueue::kCapacity);
    Gate gate(0);
    CarouselStreamHandler& first = add(&gate);
    CarouselStreamHandler& late = add();
    first.setPid(kCarouselPid);
    route(kCarouselPid, 0, 0);
    gate.waitHeld();
    std::vector<Bytes> queued;
    for (uint16_t n = 1; n <= kQueued; ++n)
        queued.push_back(dsmccSection(Bytes(8, 0x00), 0x3E, n));
    pipeline.routeSections(kCarouselPid, queued);
    pipeline.drain();
    late.setPid(kCarouselPid);
    gate.open();
    // The thread queues the join marker when it takes its next message, before it hands that
    // section on; only then does more input come (in a scan the demultiplexer waits while the PMT
    // that makes the carousel join is handled).
    ASSERT_TRUE(waitSeen(0, kCarouselPid, 2));
    route(kCarouselPid, kQueued + 1, kQueued + 3);
    first.stop();
    late.stop();
    EXPECT_EQ(seenBy(0, kCarouselPid), numbered(0, kCarouselPid, 0, kQueued + 3));
    EXPECT_EQ(seenBy(1, kCarouselPid), numbered(1, kCarouselPid, kQueued + 1, kQueued + 3));
}

TEST_F(SharedPidTest, ACarouselThatATapLeadsToAPidOthersReadJoinsItsFilterFromTheNextSection)
{
    constexpr uint16_t kTappedPid = 0x0102;
    Gate gate(100);
    CarouselStreamHandler& tapping = add(&gate);
    CarouselStreamHandler& other = add();
    other.setPid(kTappedPid);
    tapping.onPmt(pmtWithTags({{kCarouselPid, 0x0B}, {kTappedPid, 0x0C}}).get());
    tapping.setPid(kCarouselPid);
    route(kTappedPid, 0, 1);
    // The DSI's gateway is on the tapped PID's component tag: the carousel opens that PID while it
    // processes the DSI, on the dispatch thread, with sections 2 and 3 of the PID already queued.
    route(kCarouselPid, 100, 100);
    gate.waitHeld();
    const Bytes gateway = serviceGatewayInfo(ior(kindBytes("srg"), 1, key32(1), 0x0C));
    pipeline.routeSections(kCarouselPid, {dsmccSection(dsi(transactionId(1, 0), gateway))});
    pipeline.drain();
    route(kTappedPid, 2, 3);
    gate.open();
    // The thread takes sections 2 and 3 of the tapped PID only after the DSI, which opened it.
    ASSERT_TRUE(waitSeen(1, kTappedPid, 4));
    ASSERT_TRUE(tapping.sectionWorker().isOpen(kTappedPid));
    route(kTappedPid, 4, 5);
    EXPECT_EQ(pipeline.manager.sectionFilterCount(kTappedPid), 1);
    tapping.stop();
    other.stop();
    EXPECT_EQ(share->dispatch->filtersMade(), 2u);
    EXPECT_EQ(seenBy(0, kTappedPid), numbered(0, kTappedPid, 4, 5));
    EXPECT_EQ(seenBy(1, kTappedPid), numbered(1, kTappedPid, 0, 5));
    EXPECT_TRUE(violations.rows().empty());
}

TEST(CarouselHandlerMaking, NoHandlerWithoutAFilterFacility)
{
    RecordingViolationSink violations;
    TempFolder out;
    EXPECT_EQ(newCarouselStreamHandler(&violations, 4, nullptr, out.path(), 1), nullptr);
    const std::pair<uint32_t, std::pair<bool, bool>> modes[] = {
        {0, {true, false}}, {1, {false, true}}, {2, {false, true}}, {3, {false, true}}, {4, {false, true}}};
    FilterPipeline pipeline;
    Platform platform;
    auto facility = FilterFacility::create(&platform, &pipeline.manager, &pipeline.deferred);
    for (const auto& [mode, kinds] : modes) {
        auto handler = newCarouselStreamHandler(&violations, mode, facility.get(), out.path(), 1);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->isSoftwareUpdate(), kinds.first);
        EXPECT_EQ(handler->isCarousel(), kinds.second);
    }
}

}  // namespace
}  // namespace orv::test
