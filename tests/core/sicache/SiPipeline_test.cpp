#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/demux/DemuxTestKit.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/runtime/Platform.h"
#include "engine/core/sicache/SectionPacer.h"
#include "engine/core/sicache/CachedSIDatabase.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/SICache.h"
#include "engine/core/sicache/SiFilterOpener.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "tests/support/HostileStreams.h"
#include "tests/support/SectionBuilder.h"
#include "tests/support/TsBuilder.h"

namespace orv {
namespace {

// Deliveries come on the SI cache's thread: logged under a mutex, read after a drain.
class LockedSink final : public TableSink {
public:
    int deliverTable(void* sinkArg, void*, TableObject* table) override
    {
        std::string entry = static_cast<const char*>(sinkArg);
        if (auto* pat = dynamic_cast<PatTable*>(table))
            entry += " " + std::to_string(pat->getProgramCount());
        else if (auto* pmt = dynamic_cast<PmtTable*>(table))
            entry += " " + std::to_string(pmt->getProgramNumber()) + "/" + std::to_string(pmt->getPcrPid());
        table->release();
        std::lock_guard lock(mutex_);
        log_.push_back(entry);
        return 0;
    }
    int deliverStatus(void* sinkArg, void*, int32_t status) override
    {
        std::lock_guard lock(mutex_);
        log_.push_back(std::string(static_cast<const char*>(sinkArg)) + " status " + std::to_string(status));
        return 0;
    }
    std::vector<std::string> log()
    {
        std::lock_guard lock(mutex_);
        return log_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> log_;
};

char kPat[] = "PAT";
char kPmt[] = "PMT";

// The filter stack of the engine over a demultiplexer whose packets the test routes itself.
struct Pipeline {
    Platform platform;
    TsDemux demux{nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<PidFilterManager> manager = PidFilterManager::create(&demux);
    std::unique_ptr<FilterFacility> facility = FilterFacility::create(&platform, manager.get());
    ReceiverProfile profile;
    MemoryPool pool{"SIDatabase0", 1 << 20};
    CachedSIDatabase database{profile, facility.get(), &platform, nullptr, nullptr, &pool};
    // As in a file scan, the sections a packet completes reach the SI cache before the next packet
    // is routed, so that the tables come in the order of the stream.
    SectionPacer pacer{demux, *manager, *database.cache()};

    // The router reads the listed PMT PIDs for the cache, as in the engine.
    Pipeline() { database.cache()->readPmtsFrom(&demux.router()); }

    // Routes packets [first, last) of the stream.
    void route(const test::TsBuilder& ts, size_t first = 0, size_t last = SIZE_MAX)
    {
        const std::atomic<bool> stop{false};
        for (size_t i = first; i < ts.packets().size() && i < last; ++i) {
            demux.router().route(ts.packets()[i].data(), 188);
            if (pacer.sectionsWaiting())
                pacer.pumpSections(stop);
        }
    }
    // Routes whole packets given as bytes.
    void routeBytes(const std::vector<uint8_t>& bytes)
    {
        const std::atomic<bool> stop{false};
        for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
            demux.router().route(bytes.data() + at, 188);
            if (pacer.sectionsWaiting())
                pacer.pumpSections(stop);
        }
    }
};

test::TsBuilder programStream(int programs, int repetitions)
{
    std::vector<test::PatEntry> entries{{0, 0x10}};
    for (int p = 1; p <= programs; ++p)
        entries.push_back({static_cast<uint16_t>(p), static_cast<uint16_t>(0x100 + p)});
    test::TsBuilder ts;
    for (int r = 0; r < repetitions; ++r) {
        ts.section(0x0000, test::pat(7, entries));
        for (int p = 1; p <= programs; ++p)
            ts.section(static_cast<uint16_t>(0x100 + p),
                       test::pmt(static_cast<uint16_t>(p), static_cast<uint16_t>(0x200 + p), {},
                                 {{0x02, static_cast<uint16_t>(0x300 + p)}}));
    }
    return ts;
}

// The requests the searcher makes for the PAT and the PMTs of programs 1 to `programs`, after a
// tuning; cancelled and released when it goes.
class SearcherRequests {
public:
    SearcherRequests(Pipeline& pipeline, int programs)
    {
        SICache& cache = *pipeline.database.cache();
        cache.onTuneBegins();
        cache.onTuneDone();
        requests_.push_back(pipeline.database.requestPat(3, &sink, kPat));
        for (int p = 1; p <= programs; ++p)
            requests_.push_back(pipeline.database.requestPmt(static_cast<uint16_t>(p), 3, &sink, kPmt));
    }
    ~SearcherRequests()
    {
        for (TableRequest* request : requests_) {
            request->cancel();
            request->release();
        }
    }
    SearcherRequests(const SearcherRequests&) = delete;
    SearcherRequests& operator=(const SearcherRequests&) = delete;

    LockedSink sink;

private:
    std::vector<TableRequest*> requests_;
};

// The requests the searcher makes, then the stream: the PAT and every program's PMT, three times.
std::vector<std::string> scan(int programs)
{
    Pipeline pipeline;
    EXPECT_NE(pipeline.facility, nullptr);
    SearcherRequests searcher(pipeline, programs);
    // PMT PIDs open when the SI cache has taken the PAT; the demultiplexer is held until then, as
    // the end-of-input drain holds it, so that the same stream always gives the same sections.
    const test::TsBuilder stream = programStream(programs, 3);
    const size_t patPackets = programStream(programs, 1).packetCount() - static_cast<size_t>(programs);
    pipeline.route(stream, 0, patPackets);
    EXPECT_EQ(pipeline.database.drain(), 0);
    pipeline.route(stream, patPackets);
    EXPECT_EQ(pipeline.database.drain(), 0);
    return searcher.sink.log();
}

TEST(SiPipeline, EveryPmtOfA120ProgramMultiplexArrivesOnce)
{
    const std::vector<std::string> log = scan(120);
    ASSERT_EQ(log.size(), 121u);
    EXPECT_EQ(log[0], "PAT 120");
    for (int p = 1; p <= 120; ++p)
        EXPECT_EQ(log[static_cast<size_t>(p)], "PMT " + std::to_string(p) + "/" + std::to_string(0x200 + p));
}

TEST(SiPipeline, SameStreamTwiceGivesTheSameDeliveries)
{
    EXPECT_EQ(scan(12), scan(12));
}

// The PMTs take no section filter id: with every id but the fixed SI PIDs' taken by the stream
// handlers, every program of a 300-program multiplex still has its PMT delivered, and a new version
// of the last one is delivered too.
TEST(SiPipeline, PmtsAreDeliveredWithoutTakingAFilterId)
{
    constexpr int kPrograms = 300;
    Pipeline pipeline;
    SearcherRequests searcher(pipeline, kPrograms);
    EXPECT_EQ(pipeline.manager->freeSectionFilterIds(), 255u - 6u);
    // Stream handlers take every id left.
    auto group = pipeline.facility->getSectionFilterFactory()->newFilterGroup(1, 1);
    std::vector<SectionFilterPtr> handlers;
    while (pipeline.manager->freeSectionFilterIds() > 0) {
        handlers.push_back(group->newSectionFilter(1024));
        ASSERT_EQ(handlers.back()->start(static_cast<uint16_t>(0x1000 + handlers.size())), 0);
    }
    const test::TsBuilder stream = programStream(kPrograms, 2);
    pipeline.route(stream);
    EXPECT_EQ(pipeline.database.drain(), 0);
    test::TsBuilder newVersion;
    test::SectionHeader one;
    one.version = 1;
    newVersion.section(0x0100 + kPrograms,
                       test::pmt(kPrograms, 0x200 + kPrograms, {}, {{0x02, 0x300 + kPrograms}, {0x04, 0x0A00}}, one));
    pipeline.route(newVersion);
    EXPECT_EQ(pipeline.database.drain(), 0);
    EXPECT_EQ(pipeline.manager->freeSectionFilterIds(), 0u);
    for (int p = 1; p <= kPrograms; ++p)
        EXPECT_EQ(pipeline.manager->sectionFilterCount(static_cast<uint16_t>(0x100 + p)), 0) << p;
    const std::vector<std::string> log = searcher.sink.log();
    ASSERT_EQ(log.size(), size_t(kPrograms) + 2);
    EXPECT_EQ(log[0], "PAT " + std::to_string(kPrograms));
    for (int p = 1; p <= kPrograms; ++p)
        EXPECT_EQ(log[size_t(p)], "PMT " + std::to_string(p) + "/" + std::to_string(0x200 + p));
    EXPECT_EQ(log.back(), "PMT " + std::to_string(kPrograms) + "/" + std::to_string(0x200 + kPrograms));
}

// PAT versions that move each of 1,000 programs to a new PMT PID every time, each followed by the
// 1,000 PMTs: what the SI side keeps for the listed programs is that of the last version, however
// many came (the requests, the PMT PIDs the router reads), and no PMT takes a filter.
TEST(SiPipeline, WhatIsKeptPerListedProgramIsThatOfTheLastPatVersion)
{
    constexpr int kPrograms = 1000;
    constexpr size_t kVersions = 17;  // each of the 8,000 PMT PIDs named twice at least
    constexpr uint32_t kFixedPids = 6;
    Pipeline pipeline;
    test::FakeMonitor timing;
    pipeline.demux.router().setMonitor(&timing);
    SICache& cache = *pipeline.database.cache();
    SearcherRequests searcher(pipeline, kPrograms);
    SiFilterOpener& opener = *pipeline.database.opener();
    size_t version = 0;
    test::pmtPidChurn(kVersions, [&](const std::vector<uint8_t>& bytes) {
        pipeline.routeBytes(bytes);
        EXPECT_EQ(pipeline.database.drain(), 0);
        SCOPED_TRACE(version);
        std::vector<bool> named(0x2000);
        for (uint16_t program = 1; program <= kPrograms; ++program)
            named[test::pmtPidChurnPid(version, program)] = true;
        uint32_t users = 0;
        for (uint16_t pid = 0x20; pid < 0x2000; ++pid) {
            users += opener.userCount(pid);
            if (pid != 0x1FF0) {
                EXPECT_EQ(pipeline.manager->sectionFilterCount(pid), 0) << pid;
            }
            EXPECT_EQ(pipeline.demux.router().assemblesSectionsOf(pid), named[pid]) << pid;
        }
        users += opener.userCount(0x00) + opener.userCount(0x01) + opener.userCount(0x10) + opener.userCount(0x11) +
                 opener.userCount(0x12) + opener.userCount(0x14);
        EXPECT_EQ(users, kFixedPids);
        EXPECT_EQ(cache.pendingCount(), size_t(kPrograms + 1));
        EXPECT_EQ(pipeline.demux.router().assembledPidCount(), size_t(kPrograms));
        EXPECT_EQ(opener.queuedCount(), 0u);
        ++version;
    });
    EXPECT_EQ(version, kVersions);
}

TEST(SiPipeline, OpenerCountsUsersOfOnePid)
{
    Pipeline pipeline;
    SiFilterOpener& opener = *pipeline.database.opener();
    EXPECT_EQ(opener.open(0x11, 0x42), 0);
    EXPECT_EQ(opener.open(0x11, 0x42), -1);
    EXPECT_EQ(opener.userCount(0x11), 2u);
    EXPECT_EQ(pipeline.manager->sectionFilterCount(0x11), 1);
    EXPECT_EQ(opener.close(0x11, 0x42), -1);
    EXPECT_EQ(pipeline.manager->sectionFilterCount(0x11), 1);
    EXPECT_EQ(opener.close(0x11, 0x42), 0);
    EXPECT_EQ(pipeline.manager->sectionFilterCount(0x11), 0);
    EXPECT_EQ(opener.close(0x11, 0x42), -1);
    EXPECT_EQ(opener.userCount(0x11), 0u);
}

TEST(SiPipeline, SecondTuningFlushesAndReopensTheFixedPids)
{
    Pipeline pipeline;
    SICache& cache = *pipeline.database.cache();
    SiFilterOpener& opener = *pipeline.database.opener();
    cache.onTuneBegins();
    for (const uint16_t pid : {0x00, 0x01, 0x10, 0x11, 0x12, 0x14})
        EXPECT_EQ(opener.userCount(pid), 1u) << pid;
    cache.onTuneBegins();
    for (const uint16_t pid : {0x00, 0x01, 0x10, 0x11, 0x12, 0x14})
        EXPECT_EQ(opener.userCount(pid), 1u) << pid;
    EXPECT_EQ(opener.openFilters().size(), 6u);
}

}  // namespace
}  // namespace orv
