// doScan and abort end to end: the engine's scan driver, scanner, scan runner, searcher, virtual
// tuner, file source, packet ring and demultiplexer on files, with a recording SI database and two
// recording table listeners in place of the SI cache and the reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScanFakes.h"
#include "core/engine/FakeViews.h"
#include "core/engine/TempFolder.h"
#include "engine/app/Engine.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/filters/DeferredFreeList.h"
#include "engine/core/scan/InputFileList.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/PacketTap.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/scan/PacketRingBuffer.h"
#include "engine/core/scan/TsInputChain.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"
#include "support/CaptureNames.h"

namespace orv {
namespace {

using test::FakeSIDatabase;
using test::RecordingScanEvents;
using test::RecordingTableListener;

// A stream with a PAT (program 1), its PMT and null packets, long enough for 12 blocks of 8192
// bytes; a larger count makes a file that takes a while to read.
// fillerPid: the PID of the packets after the PMT (null packets by default; a tap can hold the
// routing thread only on another PID).
std::string writeStream(const test::TempFile& file, size_t nullPackets = 480, uint16_t fillerPid = 0x1FFF)
{
    test::TsBuilder builder;
    builder.section(0x0000, test::pat(1, {{0, 0x10}, {1, 0x100}}));
    builder.section(0x0100, test::pmt(1, 0x101, {}, {{0x02, 0x101}}));
    if (fillerPid == 0x1FFF)
        builder.nullPackets(nullPackets);
    else
        for (size_t i = 0; i < nullPackets; ++i) {
            test::PacketFields filler;
            filler.pid = fillerPid;
            filler.payload = test::Bytes(184, 0xFF);
            builder.packet(filler);
        }
    return builder.writeFile(file.path());
}

struct ScanRig {
    explicit ScanRig(uint64_t freeBytes = uint64_t{1} << 40)
    {
        database.patSection = test::pat(1, {{0, 0x10}, {1, 0x100}});
        database.pmtSections[1] = test::pmt(1, 0x101, {}, {{0x02, 0x101}});
        database.catSection = test::cat({});
        EngineOptions options;
        options.freeSpaceQuery = [freeBytes](const std::string&) { return std::optional<uint64_t>(freeBytes); };
        options.siDatabase = &database;
        options.tableListeners[0] = &coordinator;
        options.tableListeners[1] = &treeReport;
        engine = std::make_unique<Engine>(&views, options);
        engine->setSIFolder(folder.path().c_str());
        engine->setDemultiplexedFolder(folder.path().c_str());
    }

    // What the scans write (the PCR dumps of a capture, for one), removed with the rig.
    test::TempFolder folder;
    test::RecordingViewManager views;
    FakeSIDatabase database;
    RecordingTableListener coordinator;
    RecordingTableListener treeReport;
    std::unique_ptr<Engine> engine;
};

// The table events between onInput and onEnd, sorted (the CAT and the PMT may come in either order).
std::vector<std::string> tablesOf(const std::vector<std::string>& names)
{
    std::vector<std::string> tables;
    for (const std::string& name : names)
        if (name.rfind("onPAT", 0) == 0 || name.rfind("onPMT", 0) == 0 || name == "onCAT")
            tables.push_back(name);
    std::sort(tables.begin(), tables.end());
    return tables;
}

TEST(Scan, AScanRunsTheWholeLifeOfOneInput)
{
    test::FastTimings fast;
    test::TempFile file("scan-small.ts");
    const std::string path = writeStream(file);
    ScanRig rig;
    ASSERT_EQ(rig.engine->addInputFile(path.c_str()), 0);
    RecordingScanEvents events;

    testing::internal::CaptureStdout();
    EXPECT_EQ(rig.engine->doScan(&events), 1);
    const std::string console = testing::internal::GetCapturedStdout();

    // Both listeners, in the same order; tables only between the start and the end of the input.
    for (RecordingTableListener* listener : {&rig.coordinator, &rig.treeReport}) {
        const auto calls = listener->callList();
        const auto names = listener->names();
        ASSERT_EQ(names.size(), 7u) << testing::PrintToString(names);
        EXPECT_EQ(names[0], "reset");
        EXPECT_EQ(names[1], "onInput:" + path);
        EXPECT_EQ(names[2], "onPAT:1") << "the PAT comes first: the PMT is asked for when it arrives";
        EXPECT_EQ(tablesOf(names), (std::vector<std::string>{"onCAT", "onPAT:1", "onPMT:1"}));
        EXPECT_EQ(names[5], "onEnd");
        EXPECT_EQ(names[6], "finish");
        EXPECT_EQ(calls[1].thread, "ScanRunner");
        for (size_t i = 2; i < 5; ++i)
            EXPECT_EQ(calls[i].thread, "Searcher") << names[i];
        EXPECT_EQ(calls[5].thread, "ScanRunner");
        EXPECT_FALSE(listener->overlapped());
    }

    // The fixed requests in their order, the PMT of the PAT's program, no EIT schedules (excluded
    // until the caller enables them), and every request cancelled and released.
    const auto calls = rig.database.callList();
    // (The PMT request comes from the "Searcher" thread, among them.)
    std::vector<std::string> fixed;
    for (const std::string& call : calls)
        if (call.rfind("PMT", 0) != 0 && call != "eitTables")
            fixed.push_back(call);
    EXPECT_EQ(fixed, (std::vector<std::string>{"PAT:PAT", "CAT:CAT", "TDT:TDT", "TOT:TOT", "SDT:SDT", "NIT:NIT",
                                              "NITOther-1:NITOther", "SDTOther-1:SDTOther", "BATs-1:BAT"}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "PMT1:PMT"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "eitTables"), calls.end());
    EXPECT_EQ(rig.database.ledger.alive.load(), 0);
    EXPECT_GE(rig.database.drains.load(), 1);

    // Progress: the name, each tenth, 100 from the end of the input, saving, the file done, and
    // the final event.
    const auto posted = events.events();
    ASSERT_GE(posted.size(), 14u);
    EXPECT_EQ(posted.front().fileName, path);
    std::vector<int> percents;
    for (const auto& e : posted)
        if (!e.saving && !e.finished && e.filesDone == 0 && e.percent > 0)
            percents.push_back(e.percent);
    EXPECT_EQ(percents, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
    const auto& last = posted.back();
    EXPECT_EQ(last.finished, 1);
    EXPECT_EQ(last.aborted, 0);
    EXPECT_EQ(last.diskFull, 0);
    EXPECT_EQ(last.percent, 100);
    EXPECT_EQ(last.filesDone, 1);
    EXPECT_EQ(last.filesTotal, 1);
    EXPECT_EQ(posted[posted.size() - 3].saving, 1);
    EXPECT_EQ(posted[posted.size() - 2].filesDone, 1);

    std::string expectedConsole = "orvane: Input : " + path + "\n";
    for (int p = 10; p <= 100; p += 10)
        expectedConsole += "orvane: Progress : " + std::to_string(p) + "%\n";
    expectedConsole += "orvane: Saving Reports...\n";
    EXPECT_EQ(console, expectedConsole);

    // Every packet of the file went through the ring to the demultiplexer before the input ended.
    const auto size = std::filesystem::file_size(path);
    EXPECT_EQ(rig.engine->tsInputChain()->packetRing()->packetsDelivered(), static_cast<int32_t>(size / 188));
}

TEST(Scan, LowDiskSpaceRefusesTheScanWithOneEvent)
{
    test::FastTimings fast;
    test::TempFile file("scan-lowdisk.ts");
    const std::string path = writeStream(file);
    ScanRig rig(uint64_t{100} << 20);
    ASSERT_EQ(rig.engine->addInputFile(path.c_str()), 0);
    RecordingScanEvents events;
    EXPECT_EQ(rig.engine->doScan(&events), 4);
    const auto posted = events.events();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].finished, 1);
    EXPECT_EQ(posted[0].diskFull, 1);
    EXPECT_EQ(posted[0].aborted, 0);
    EXPECT_EQ(posted[0].percent, 100);
    EXPECT_EQ(rig.coordinator.names(), (std::vector<std::string>{"reset", "finish"}));
    EXPECT_EQ(rig.treeReport.names(), (std::vector<std::string>{"reset", "finish"}));
    EXPECT_TRUE(rig.database.callList().empty());
    EXPECT_EQ(rig.engine->tsInputChain()->packetRing()->getBytesWritten(), 0) << "the file is not read";
}

TEST(Scan, AnInputThatCannotBeRegisteredGivesMinusOneAndNoEvent)
{
    test::FastTimings fast;
    // The scan inputs took paths of up to 511 characters, the input file list only up to 255, so
    // such a path was taken and its scan then refused: now it is refused when it is given.
    test::TempFolder temp;
    const std::filesystem::path folder = std::filesystem::path(temp.path()) / std::string(200, 'd');
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (std::string(80, 'f') + ".ts")).string();
    test::TempFile file(path.substr(path.rfind('/') + 1));
    writeStream(file);
    std::filesystem::rename(file.path(), path);
    ScanRig rig;
    ASSERT_GT(path.size(), InputFileList::kMaxPath);
    EXPECT_EQ(rig.engine->addInputFile(path.c_str()), -1);
    EXPECT_EQ(rig.engine->getInputFileCount(), 0);
    std::filesystem::remove_all(folder);
    // An engine that cannot register an input at all (built without components): -1, no event, and
    // no table listener is called.
    Engine bare(nullptr);
    RecordingScanEvents events;
    EXPECT_EQ(bare.doScan(&events), -1);
    EXPECT_TRUE(events.events().empty());
}

TEST(Scan, AnEngineWithoutAnInputCompletesAtOnce)
{
    test::FastTimings fast;
    ScanRig rig;
    RecordingScanEvents events;
    EXPECT_EQ(rig.engine->doScan(&events), 1);
    const auto posted = events.events();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].finished, 1);
    EXPECT_EQ(posted[0].aborted, 0);
    EXPECT_EQ(rig.coordinator.names(), (std::vector<std::string>{"reset", "finish"}));
}

TEST(Scan, BlocksDeferredDuringTheScanAreFreedAtItsEnd)
{
    test::FastTimings fast;
    ScanRig rig;
    auto freed = std::make_shared<int>(0);
    struct Block {
        std::shared_ptr<int> freed;
        ~Block() { ++*freed; }
    };
    DeferredFreeList::instance().addDeferredFree(std::make_shared<Block>(freed));
    DeferredFreeList::instance().addDeferredFree(std::make_shared<Block>(freed));
    RecordingScanEvents events;
    EXPECT_EQ(rig.engine->doScan(&events), 1);
    EXPECT_EQ(*freed, 2);
    EXPECT_EQ(DeferredFreeList::instance().count(), 0u);
}

TEST(Scan, AbortWithoutAScanChangesNothing)
{
    ScanRig rig;
    EXPECT_EQ(rig.engine->abort(), -1);
    EXPECT_FALSE(rig.engine->isScanning());
}

// Where an abort lands.
// The PID of the packets that fill the large stream, where the routing thread is held.
constexpr uint16_t kHeldPid = 0x1FFE;

// Holds the routing thread at the 2000th packet of its PID (whatever the machine's speed, the
// reader is then still far from the end of the file, the ring being smaller than the rest) and
// runs action on another thread; lets the routing thread go once the stopped input has asked the
// ring for a reset, so that the reader has stopped before another byte is routed. With a hold
// after the reset, the routing thread then takes that long over the packets of the stopped input,
// or until the scan returned (scanReturned).
struct HoldingTap final : PacketTap {
    std::function<void()> action;
    PacketRingBuffer* ring = nullptr;
    std::chrono::milliseconds holdAfterReset{0};
    test::Signal scanReturned;
    std::atomic<bool> flushOver{false};
    // Written on the routing thread; read once doScan returned, which waits for that thread.
    std::thread actor;
    int packets = 0;

    void onTapPacket(const uint8_t*) override { ++packets; }
    void flushTap() override
    {
        if (packets < 2000 || actor.joinable())
            return;
        const uint32_t resets = ring->resetsAsked();
        actor = std::thread(action);
        test::eventually([&] { return ring->resetsAsked() != resets; }, std::chrono::seconds(30));
        if (holdAfterReset.count() > 0)
            scanReturned.waitFor(holdAfterReset);
        flushOver = true;
    }
    void join()
    {
        if (actor.joinable())
            actor.join();
    }
};

enum class AbortPoint {
    BeforeTheReader,
    DuringTheRead,
    AtTheEndOfFile,
    DuringTheDrain,
    AfterTheInputEnded,
    // The caller releases the engine while its scan runs: the scan ends as aborted, the filters are
    // reset, and the engine stays usable.
    ReleaseDuringTheRead,
};

TEST(Scan, AnAbortAtAnyPointEndsTheScanAsAborted)
{
    test::FastTimings fast;
    test::TempFile small("scan-abort-small.ts");
    test::TempFile large("scan-abort-large.ts");
    writeStream(small);
    writeStream(large, 20000, kHeldPid);  // about 3.7 MB: several ring loads
    const struct {
        const char* name;
        AbortPoint point;
    } cases[] = {
        {"before the reader starts", AbortPoint::BeforeTheReader},
        {"during the read", AbortPoint::DuringTheRead},
        {"racing the end of the file", AbortPoint::AtTheEndOfFile},
        {"during the drain", AbortPoint::DuringTheDrain},
        {"after the input ended", AbortPoint::AfterTheInputEnded},
        {"release() during the read", AbortPoint::ReleaseDuringTheRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanRig rig;
        const bool duringTheRead = c.point == AbortPoint::DuringTheRead || c.point == AbortPoint::ReleaseDuringTheRead;
        const std::string& path = duringTheRead ? large.path() : small.path();
        ASSERT_EQ(rig.engine->addInputFile(path.c_str()), 0);
        Engine* engine = rig.engine.get();
        PacketRingBuffer* ring = engine->tsInputChain()->packetRing();
        const int32_t packetsInFile = static_cast<int32_t>(std::filesystem::file_size(path) / 188);
        RecordingScanEvents events;
        std::thread aborter;
        std::atomic<int> abortResult{1};
        HoldingTap holding;
        auto abortFromAnotherThread = [&] {
            if (!aborter.joinable())
                aborter = std::thread([&] { abortResult = engine->abort(); });
        };
        // An abort started from a progress event lands before the input ends: the scan waits for
        // it there (an abort after the scan is over is refused, which is not the case tested).
        rig.coordinator.hook = [&](const std::string& what) {
            if (what == "onEnd" && aborter.joinable())
                aborter.join();
        };
        switch (c.point) {
        case AbortPoint::BeforeTheReader:
            rig.coordinator.hook = [&](const std::string& what) {
                if (what.rfind("onInput", 0) == 0)
                    abortResult = engine->abort();
            };
            break;
        case AbortPoint::DuringTheRead:
            // The routing thread is held at a null packet about a tenth into the file while abort()
            // runs on another thread (it waits for the routing thread to let the stopped input go).
            holding.action = [&] { abortResult = engine->abort(); };
            break;
        case AbortPoint::AtTheEndOfFile:
            events.hook = [&](const RecordingScanEvents::Event& e) {
                if (e.percent == 100 && !e.finished && !e.saving && e.filesDone == 0)
                    abortFromAnotherThread();
            };
            break;
        case AbortPoint::DuringTheDrain:
            rig.database.onDrain = [&] { abortResult = engine->abort(); };
            break;
        case AbortPoint::AfterTheInputEnded:
            rig.coordinator.hook = [&](const std::string& what) {
                if (what == "onEnd")
                    abortResult = engine->abort();
            };
            break;
        case AbortPoint::ReleaseDuringTheRead:
            holding.action = [&] {
                engine->release();
                abortResult = 0;
            };
            break;
        }
        if (holding.action) {
            holding.ring = ring;
            ASSERT_EQ(engine->tsInputChain()->getDemux(0)->router().addPacketTap(kHeldPid, &holding), 0);
        }
        EXPECT_EQ(rig.engine->doScan(&events), 1);
        if (aborter.joinable())
            aborter.join();
        if (holding.action) {
            holding.join();
            engine->tsInputChain()->getDemux(0)->router().removePacketTap(&holding);
        }
        EXPECT_EQ(abortResult.load(), 0) << "the scan was running";
        const auto posted = events.events();
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back().finished, 1);
        EXPECT_EQ(posted.back().aborted, 1) << "completion reason 2";
        EXPECT_EQ(rig.coordinator.names().back(), "finish");
        EXPECT_FALSE(rig.coordinator.overlapped());
        EXPECT_EQ(rig.database.ledger.alive.load(), 0);
        const int32_t afterAbort = ring->packetsDelivered();
        if (c.point == AbortPoint::BeforeTheReader) {
            EXPECT_EQ(afterAbort, 0) << "nothing was read";
        }
        if (c.point == AbortPoint::DuringTheRead) {
            EXPECT_LT(afterAbort, packetsInFile) << "the read stopped early";
        }

        // The next scan starts from reset marks and reads the file again.
        rig.coordinator.hook = nullptr;
        rig.database.onDrain = nullptr;
        RecordingScanEvents again;
        EXPECT_EQ(rig.engine->doScan(&again), 1);
        const auto next = again.events();
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(next.back().finished, 1);
        EXPECT_EQ(next.back().aborted, 0);
        EXPECT_EQ(ring->packetsDelivered() - afterAbort, packetsInFile);
    }
}

// The input stopped from another thread while the routing thread still works on its last packets
// (it takes a while over them, longer than the stopped input waits for it): doScan returns only
// once that thread is done with them, so nothing of the scan runs on after it.
TEST(Scan, AStoppedScanReturnsOnlyOnceTheRoutingThreadIsDoneWithItsInput)
{
    test::FastTimings fast;
    test::TempFile large("scan-stopped-large.ts");
    writeStream(large, 20000, kHeldPid);
    const struct {
        const char* name;
        bool release;
    } cases[] = {{"abort()", false}, {"release()", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanRig rig;
        ASSERT_EQ(rig.engine->addInputFile(large.path().c_str()), 0);
        Engine* engine = rig.engine.get();
        HoldingTap holding;
        holding.ring = engine->tsInputChain()->packetRing();
        holding.holdAfterReset = std::chrono::milliseconds(300);
        holding.action = [engine, release = c.release] {
            if (release)
                engine->release();
            else
                engine->abort();
        };
        PacketRouter& router = engine->tsInputChain()->getDemux(0)->router();
        ASSERT_EQ(router.addPacketTap(kHeldPid, &holding), 0);
        RecordingScanEvents events;
        EXPECT_EQ(engine->doScan(&events), 1);
        const bool over = holding.flushOver.load();
        holding.scanReturned.raise();
        holding.join();
        router.removePacketTap(&holding);
        EXPECT_TRUE(over) << "doScan returned while the routing thread still worked on its input";
        const auto posted = events.events();
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back().aborted, 1);
    }
}

// Delivers PAT after PAT from a thread of its own until its request is cancelled.
class FloodingDatabase final : public FakeSIDatabase {
public:
    TableRequest* requestPat(uint16_t, TableSink* sink, void* sinkArg) override
    {
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto feeder = std::make_shared<std::thread>([this, sink, sinkArg, stop] {
            while (!stop->load())
                sink->deliverTable(sinkArg, this, new PatTable(test::Sections(0, {patSection})));
        });
        return new test::FakeRequest(&ledger, "PAT", [stop, feeder] {
            stop->store(true);
            feeder->join();
        });
    }
};

TEST(Scan, StoppingTheSearcherWhileItDispatchesNeverHangs)
{
    test::FastTimings fast(0.0001);
    test::TempFile file("scan-flood.ts");
    const std::string path = writeStream(file, 20);
    for (int round = 0; round < 20; ++round) {
        FloodingDatabase database;
        database.patSection = test::pat(1, {{1, 0x100}});
        // Without a drain the searcher falls back to waiting for tables to stop, which they never
        // do here: it stops its thread with tables still queued and one being dispatched.
        database.drainResult = -1;
        RecordingTableListener listener;
        test::RecordingViewManager views;
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        options.siDatabase = &database;
        options.tableListeners[0] = &listener;
        Engine engine(&views, options);
        ASSERT_EQ(engine.addInputFile(path.c_str()), 0);
        RecordingScanEvents events;
        EXPECT_EQ(engine.doScan(&events), 1);
        EXPECT_FALSE(listener.overlapped());
        EXPECT_EQ(listener.names().back(), "finish");
        EXPECT_EQ(database.ledger.alive.load(), 0);
    }
}

// An SDT actual of 256 sections of 256 services each (65,536 services, of which the table keeps
// the 65,280 that its 16-bit service count holds). The searcher asks for the EIT present/following
// of every service reading each entry once; a Stop while it asks is heard before the next request:
// the scan returns with no request made after the one that stopped it, and the database learns
// of every service left unasked, so that none of their EIT is called absent. Judged by the entries
// read and the requests made, never by a time.
TEST(Scan, AnSdtOfManyServicesIsReadOnceAndItsRequestsHearStop)
{
    test::FastTimings fast;
    test::TempFile file("scan-many-services.ts");
    const std::string path = writeStream(file);
    std::vector<test::Bytes> sections;
    for (int section = 0; section < 256; ++section) {
        std::vector<test::SdtService> services;
        for (int i = 0; i < 256; ++i)
            services.push_back({uint16_t(section * 256 + i)});
        test::SectionHeader header;
        header.sectionNumber = uint8_t(section);
        header.lastSectionNumber = 255;
        sections.push_back(test::sdt(true, 0x0001, 0x0001, services, header));
    }
    constexpr size_t kServices = 65280;
    ASSERT_EQ(SdtTable(test::Sections(0x11, sections), nullptr).getServiceCount(), kServices);

    struct Case {
        const char* name;
        size_t abortAt;  // the request during which the scan is stopped; 0: never
    };
    const Case cases[] = {{"not stopped", 0}, {"stopped at the 1000th request", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanRig rig;
        rig.database.sdtSections = sections;
        rig.database.cache.onEitRequest = [&rig, &c](size_t request) {
            if (request == c.abortAt) {
                EXPECT_EQ(rig.engine->abort(), 0);
            }
        };
        ASSERT_EQ(rig.engine->addInputFile(path.c_str()), 0);
        RecordingScanEvents events;
        const uint64_t readBefore = SdtTable::servicesRead();
        EXPECT_EQ(rig.engine->doScan(&events), 1);
        // One walk of the loop; the requests read no entry again.
        EXPECT_EQ(SdtTable::servicesRead() - readBefore, kServices);
        const size_t asked = c.abortAt != 0 ? c.abortAt : kServices;
        EXPECT_EQ(rig.database.cache.eitRequests.load(), asked);
        EXPECT_EQ(size_t(rig.database.eitNotHandedOnCount.load()), kServices - asked);
        ASSERT_FALSE(events.events().empty());
        EXPECT_EQ(events.events().back().aborted, c.abortAt != 0 ? 1 : 0);
        EXPECT_EQ(rig.coordinator.names().back(), "finish");
        EXPECT_EQ(rig.database.ledger.alive.load(), 0) << "every request cancelled and released";
    }
}

// A PAT of 256 sections of 250 programs each (64,000 programs, program_number 1 and up, on PMT
// PIDs shared in turn). The searcher asks for the PMT of every program once; a Stop while it asks
// is heard before the next request: the scan returns with no request made after the one that
// stopped it, and the database learns of every program left unasked, so that none of their PMTs
// is called missing. Judged by the requests made, never by a time.
TEST(Scan, APatOfManyProgramsAsksForEachPmtOnceAndItsRequestsHearStop)
{
    test::FastTimings fast;
    test::TempFile file("scan-many-programs.ts");
    const std::string path = writeStream(file);
    constexpr size_t kPrograms = 64000;
    std::vector<test::PatEntry> entries;
    for (size_t n = 0; n < kPrograms; ++n)
        entries.push_back({uint16_t(n + 1), uint16_t(0x0020 + n % 0x1F00)});
    const std::vector<test::Bytes> sections = test::patSections(0x0001, entries);
    ASSERT_EQ(sections.size(), 256u);
    ASSERT_EQ(PatTable(test::Sections(0, sections)).getProgramCount(), kPrograms);

    struct Case {
        const char* name;
        size_t abortAt;  // the request during which the scan is stopped; 0: never
    };
    const Case cases[] = {{"not stopped", 0}, {"stopped at the 1000th request", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanRig rig;
        rig.database.patSection.clear();
        rig.database.patSections = sections;
        rig.database.onPmtRequest = [&rig, &c](size_t request) {
            if (request == c.abortAt) {
                EXPECT_EQ(rig.engine->abort(), 0);
            }
        };
        ASSERT_EQ(rig.engine->addInputFile(path.c_str()), 0);
        RecordingScanEvents events;
        EXPECT_EQ(rig.engine->doScan(&events), 1);
        const size_t asked = c.abortAt != 0 ? c.abortAt : kPrograms;
        EXPECT_EQ(rig.database.pmtRequests.load(), asked);
        EXPECT_EQ(size_t(rig.database.pmtNotAskedCount.load()), kPrograms - asked);
        ASSERT_FALSE(events.events().empty());
        EXPECT_EQ(events.events().back().aborted, c.abortAt != 0 ? 1 : 0);
        EXPECT_EQ(rig.coordinator.names().back(), "finish");
        EXPECT_EQ(rig.database.ledger.alive.load(), 0) << "every request cancelled and released";
    }
}

TEST(Scan, ARealCaptureIsReadToTheEnd)
{
    const std::string path = test::capturePath("test-011.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    test::FastTimings fast;
    ScanRig rig;
    ASSERT_EQ(rig.engine->addInputFile(path.c_str()), 0);
    RecordingScanEvents events;
    EXPECT_EQ(rig.engine->doScan(&events), 1);
    const auto posted = events.events();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().finished, 1);
    EXPECT_EQ(posted.back().aborted, 0);
    EXPECT_EQ(posted.back().filesDone, 1);
    std::vector<int> percents;
    for (const auto& e : posted)
        if (!e.saving && !e.finished && e.filesDone == 0 && e.percent > 0)
            percents.push_back(e.percent);
    // 752,000 bytes never pass their last tenth (a size divisible by 10): 100 comes from the end.
    EXPECT_EQ(percents, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(rig.coordinator.names().front(), "reset");
    EXPECT_EQ(rig.coordinator.names()[1], "onInput:" + path);
    EXPECT_EQ(rig.coordinator.names().back(), "finish");
    // 4,000 packets of 188 bytes, every one routed before the input ended.
    PacketRingBuffer* ring = rig.engine->tsInputChain()->packetRing();
    EXPECT_EQ(ring->packetsDelivered(), 4000);
    EXPECT_EQ(ring->syncLosses(), 0);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The engine's own SI side (PID filter manager, SI cache and database) between the
// demultiplexer and the searcher.
struct RealSiRig {
    RealSiRig()
    {
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        options.tableListeners[0] = &coordinator;
        options.tableListeners[1] = &treeReport;
        engine = std::make_unique<Engine>(&views, options);
    }
    test::RecordingViewManager views;
    RecordingTableListener coordinator;
    RecordingTableListener treeReport;
    std::unique_ptr<Engine> engine;
};

TEST(ScanWithTheSiCache, TablesOfTheFileReachTheListeners)
{
    // Production timings: the SI side's waits are back-pressure, not polls, and a scan that ends
    // by an ordered drain never sits out a time limit.
    test::TempFile file("scan-si.ts");
    test::TsBuilder builder;
    // PAT and PMT repeat, as in a broadcast.
    for (int i = 0; i < 20; ++i) {
        builder.section(0x0000, test::pat(1, {{0, 0x10}, {1, 0x100}}));
        builder.section(0x0100, test::pmt(1, 0x101, {}, {{0x02, 0x101}}));
        builder.nullPackets(50);
    }
    const std::string path = builder.writeFile(file.path());
    RealSiRig rig;
    ASSERT_EQ(rig.engine->addInputFile(path.c_str()), 0);
    RecordingScanEvents events;
    EXPECT_EQ(rig.engine->doScan(&events), 1);
    const auto names = rig.coordinator.names();
    ASSERT_GE(names.size(), 4u) << testing::PrintToString(names);
    EXPECT_EQ(names[0], "reset");
    EXPECT_EQ(names[1], "onInput:" + path);
    EXPECT_EQ(names[names.size() - 2], "onEnd");
    EXPECT_EQ(names.back(), "finish");
    EXPECT_NE(std::find(names.begin(), names.end(), "onPAT:1"), names.end()) << testing::PrintToString(names);
    // (Whether the PMT arrives depends on timing: see below.)
    EXPECT_EQ(rig.treeReport.names(), names);
    EXPECT_FALSE(rig.coordinator.overlapped());
}

// The fixed tables are the same on every run. (Which PMTs arrive still depends on timing: a PMT's
// filter opens only when its PAT has reached the searcher, by which time the reader may have passed
// the PMT's last repetition in a short capture.)
TEST(ScanWithTheSiCache, ARealCaptureGivesTheSameFixedTablesOnEveryRun)
{
    const std::string path = test::capturePath("test-011.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    // Production timings: the SI side's waits are back-pressure, not polls, and a scan that ends
    // by an ordered drain never sits out a time limit.
    std::vector<std::string> first;
    for (int run = 0; run < 3; ++run) {
        RealSiRig rig;
        ASSERT_EQ(rig.engine->addInputFile(path.c_str()), 0);
        RecordingScanEvents events;
        EXPECT_EQ(rig.engine->doScan(&events), 1);
        std::vector<std::string> names;
        for (const std::string& name : rig.coordinator.names())
            if (name.rfind("onPMT", 0) != 0)
                names.push_back(name);
        EXPECT_NE(std::find(names.begin(), names.end(), "onPAT:11"), names.end()) << testing::PrintToString(names);
        EXPECT_NE(std::find(names.begin(), names.end(), "onCAT"), names.end());
        EXPECT_EQ(names.back(), "finish");
        if (run == 0)
            first = names;
        else
            EXPECT_EQ(names, first) << "run " << run;
    }
}

}  // namespace
}  // namespace orv
