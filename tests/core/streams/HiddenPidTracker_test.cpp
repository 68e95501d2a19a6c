// The hidden-PID tracker in whole scans of generated streams: which PIDs count as referenced,
// when the expected PIDs are registered, and which PIDs get a dumper and what it records.

#include "StreamsKit.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/streams/HiddenPidTracker.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/handlers/StreamHandlerWiring.h"
#include "support/ScanFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orv::test {
namespace {

void privateSections(TsBuilder& ts, uint16_t pid, uint8_t tableId, uint16_t extension)
{
    ts.section(pid, sectionOfSize(tableId, extension, 24));
}

void pesOn(TsBuilder& ts, uint16_t pid, uint8_t round)
{
    ts.pes(pid, pesPacket(0xE0, 100, round));
}

// The first packet of a private section on the PID, as the statistics hand it on.
Packet sectionStart(uint16_t pid)
{
    TsBuilder ts;
    privateSections(ts, pid, 0x90, 1);
    return ts.packets().front();
}

// PAT (NIT entry and program 1 on 0x100), CAT (EMM 0x105), PMT 1 (PCR 0x101, ECM 0x103 in the
// program loop, video 0x102 with ECM 0x106, audio 0x104), then rounds of packets on every
// referenced PID, on 0x1E (reserved, never referenced) and on two PIDs nothing references: 0x200
// (table 0x90), 0x201 (table 0x02, a PMT nobody announced) and 0x202 (tables 0x90 and 0x91).
TsBuilder referencedStream()
{
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{0, 0x0010}, {1, 0x0100}}));
    ts.section(0x0001, cat(caDescriptor(0x0500, 0x0105)));
    ts.section(0x0100, pmt(1, 0x0101, caDescriptor(0x0500, 0x0103),
                           {{0x02, 0x0102, caDescriptor(0x0500, 0x0106)}, {0x03, 0x0104}}));
    for (uint8_t round = 0; round < 5; ++round) {
        privateSections(ts, 0x0105, 0x82, round);
        privateSections(ts, 0x0103, 0x80, round);
        privateSections(ts, 0x0106, 0x81, round);
        pesOn(ts, 0x0102, round);
        pesOn(ts, 0x0104, round);
        ts.pcrPacket(0x0101, 27000000ull * round);
        privateSections(ts, 0x001E, 0x90, round);
        privateSections(ts, 0x0200, 0x90, round);
        privateSections(ts, 0x0201, 0x02, uint16_t(7 + round));
        privateSections(ts, 0x0202, uint8_t(0x90 + round % 2), round);
    }
    return ts;
}

// A tracker with hidden PIDs on over the engine's dumpers and a filter road the test feeds.
struct TrackerBench {
    TempFolder folder;
    FacilityRoad road;
    StreamHandlerFactory factory{&road.facility, nullptr, nullptr, nullptr, engineStreamHandlerMakers()};
    PidStatistics statistics;
    OutputFolders folders;
    EngineSettings settings;
    HiddenPidTracker tracker{&factory, &statistics, &folders, &settings};

    TrackerBench()
    {
        folders.setDemultiplexedFolder(folder.path().c_str());
        settings.setHiddenPIDs(1);
    }
};

auto hiddenPids(uint8_t on)
{
    return [on](Engine& engine) { engine.setHiddenPIDs(on); };
}

TEST(HiddenPidTracker, OnlyUnreferencedPidsWithPacketsGetADumperRecordingWhatTheyCarry)
{
    ScanFolder out(hiddenPids(1));
    ASSERT_EQ(out.scan(referencedStream().writeFile(out.input("refs.ts"))), 1);
    HiddenPidTracker& tracker = *out.engine().hiddenPidTracker();
    EXPECT_TRUE(tracker.isRegistered()) << "the NIT entry of the PAT is not needed";
    EXPECT_EQ(tracker.dumperCount(), 3u);
    EXPECT_EQ(namesIn(out.streamFolder("refs.ts") + "/HIDDEN"),
              (std::set<std::string>{"pid0x200", "pid0x201", "pid0x202"}));
    for (uint16_t pid : {0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0010, 0x001E, 0x0000, 0x0001})
        EXPECT_EQ(tracker.findRecord(pid), nullptr) << pid;

    // Each dump starts at the packet after the one that showed the PID carries sections (here its
    // first): its first section is not seen.
    const HiddenPidRecord* sections = tracker.findRecord(0x0200);
    ASSERT_NE(sections, nullptr);
    EXPECT_TRUE(sections->hasTables);
    ASSERT_EQ(sections->tableIdCount, 1);
    EXPECT_EQ(sections->tableIds[0], 0x90);
    ASSERT_EQ(sections->identifierCount, 1);
    EXPECT_EQ(sections->identifiers[0], 4);
    const HiddenPidRecord* hiddenPmt = tracker.findRecord(0x0201);
    ASSERT_NE(hiddenPmt, nullptr);
    EXPECT_EQ(hiddenPmt->tableIds[0], 0x02);
    EXPECT_EQ(hiddenPmt->identifiers[0], 11);
    EXPECT_EQ(filesBelow(out.streamFolder("refs.ts") + "/HIDDEN"),
              (std::set<std::string>{"pid0x200/Table0x90.txt", "pid0x201/Table0x2.txt", "pid0x202/Table0x90.txt",
                                     "pid0x202/Table0x91.txt"}));

    // The PID list names each hidden PID from its record.
    std::map<std::string, std::string> reference;
    for (const std::vector<std::string>& row : out.views().rows("PIDLIST"))
        if (row.size() > 1)
            reference[row[0]] = row[1];
    EXPECT_EQ(reference["0x0200"], "Hidden Sections Table 0x90 (0x04)");
    EXPECT_EQ(reference["0x0201"], "Hidden PMT (0x02) Program 11");
    EXPECT_EQ(reference["0x0202"], "Hidden Section Stream");
    for (uint16_t pid : {0x0100, 0x0101, 0x0103, 0x0105, 0x0106})
        EXPECT_GE(tracker.references().count(pid), 1u) << pid;

    // A second input starts afresh and gives the same.
    ASSERT_EQ(out.scan(referencedStream().writeFile(out.input("refs.ts"))), 1);
    EXPECT_EQ(tracker.dumperCount(), 3u);
    ASSERT_NE(tracker.findRecord(0x0200), nullptr);
    EXPECT_EQ(tracker.findRecord(0x0200)->identifiers[0], 4);
}

TEST(HiddenPidTracker, WithTheSwitchOffNothingIsCountedStartedOrDumped)
{
    ScanFolder out(hiddenPids(0));
    ASSERT_EQ(out.scan(referencedStream().writeFile(out.input("refs.ts"))), 1);
    HiddenPidTracker& tracker = *out.engine().hiddenPidTracker();
    EXPECT_EQ(tracker.references().count(0x0100), 0u);
    EXPECT_FALSE(tracker.isRegistered());
    EXPECT_FALSE(tracker.workerRunning());
    EXPECT_EQ(tracker.dumperCount(), 0u);
    EXPECT_EQ(tracker.findRecord(0x0200), nullptr);
    EXPECT_FALSE(std::filesystem::exists(out.streamFolder("refs.ts") + "/HIDDEN"));
}

// A program of the PAT whose PMT never comes keeps the expected PIDs unregistered: nothing is
// reported, however many unreferenced PIDs carry sections.
TEST(HiddenPidTracker, AProgramWhosePmtNeverComesRegistersNothing)
{
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{1, 0x0100}, {2, 0x0110}}));
    ts.section(0x0100, pmt(1, 0x0101, {}, {{0x03, 0x0104}}));
    for (uint8_t round = 0; round < 4; ++round)
        privateSections(ts, 0x0200, 0x90, round);
    ScanFolder out(hiddenPids(1));
    ASSERT_EQ(out.scan(ts.writeFile(out.input("late.ts"))), 1);
    EXPECT_FALSE(out.engine().hiddenPidTracker()->isRegistered());
    EXPECT_EQ(out.engine().hiddenPidTracker()->dumperCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(out.streamFolder("late.ts") + "/HIDDEN"));
}

// A shared ECM PID named in 256 ES loops: an 8-bit count would wrap to 0 and make it hidden.
TEST(HiddenPidTracker, AnEcmPidNamedInTwoHundredFiftySixLoopsStaysExpected)
{
    TsBuilder ts;
    std::vector<PatEntry> programs;
    for (uint16_t p = 0; p < 4; ++p)
        programs.push_back({uint16_t(p + 1), uint16_t(0x0100 + p)});
    ts.section(0x0000, pat(1, programs));
    for (uint16_t p = 0; p < 4; ++p) {
        std::vector<PmtStream> streams;
        for (uint16_t s = 0; s < 64; ++s)
            streams.push_back({0x06, uint16_t(0x0400 + p * 64 + s), caDescriptor(0x0500, 0x0300)});
        ts.section(uint16_t(0x0100 + p), pmt(uint16_t(p + 1), 0x0400, {}, streams));
    }
    for (uint8_t round = 0; round < 4; ++round) {
        privateSections(ts, 0x0300, 0x80, round);
        privateSections(ts, 0x0250, 0x91, round);
    }
    ScanFolder out(hiddenPids(1));
    ASSERT_EQ(out.scan(ts.writeFile(out.input("shared.ts"))), 1);
    HiddenPidTracker& tracker = *out.engine().hiddenPidTracker();
    EXPECT_EQ(tracker.references().count(0x0300), 256u);
    EXPECT_EQ(tracker.dumperCount(), 1u);
    EXPECT_EQ(tracker.findRecord(0x0300), nullptr);
    EXPECT_NE(tracker.findRecord(0x0250), nullptr);
}

// The statistics report a PID until its kind is known; however often it is reported, one dumper.
// The reports keep the demultiplexer held back until the worker has dealt with them.
TEST(HiddenPidTracker, APidReportedAgainAndAgainGetsOneDumper)
{
    TrackerBench bench;
    HiddenPidTracker& tracker = bench.tracker;
    tracker.onInput("/streams/again.ts");
    EXPECT_TRUE(tracker.workerRunning());
    const Packet packet = sectionStart(0x0777);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(tracker.onUnexpectedPid(0x0777, packet.data(), 188));
    std::atomic<bool> stop{false};
    EXPECT_TRUE(tracker.holdBack().waitClear(stop, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(std::filesystem::is_directory(bench.folder.path() + "/again.ts/HIDDEN/pid0x777"));
    tracker.onEnd();
    EXPECT_FALSE(tracker.workerRunning());
    EXPECT_EQ(tracker.dumperCount(), 1u);
    // No section of it came: the dumper wrote nothing, and the folders it made went with the input.
    EXPECT_FALSE(std::filesystem::exists(bench.folder.path() + "/again.ts/HIDDEN"));
    // The dumper listened until the end of the input and stopped with it.
    EXPECT_FALSE(bench.road.manager.hasChannel(0x0777));
    // Once the input ended, a late report is refused and holds nothing back.
    tracker.onUnexpectedPid(0x0778, sectionStart(0x0778).data(), 188);
    EXPECT_EQ(tracker.holdBack().outstanding(), 0u);
}

// The end of the input while new PIDs keep coming: the worker's stop is never lost, no report is
// left holding the demultiplexer back, and the dumpers stay within their bound.
TEST(HiddenPidTracker, EndingTheInputDuringABurstOfNewPidsNeverHangs)
{
    TrackerBench bench;
    HiddenPidTracker& tracker = bench.tracker;
    for (int round = 0; round < 3; ++round) {
        tracker.onInput("/streams/burst.ts");
        std::atomic<bool> ended{false};
        std::atomic<int> reported{0};
        const Packet packet = sectionStart(0x0100);
        std::thread burst([&] {
            for (uint16_t pid = 0x0100; pid < 0x0100 + 600 || !ended.load(); pid = uint16_t(pid + 1)) {
                tracker.onUnexpectedPid(uint16_t(pid & 0x1FFF), packet.data(), 188);
                ++reported;
            }
        });
        while (reported.load() < 50)
            std::this_thread::yield();
        tracker.onEnd();
        ended = true;
        burst.join();
        EXPECT_FALSE(tracker.workerRunning());
        EXPECT_EQ(tracker.holdBack().outstanding(), 0u);
        EXPECT_LE(tracker.dumperCount(), HiddenPidTracker::kMaxDumpers);
    }
}

TEST(PidReferenceMap, ListsTheFixedPidsThenTheReferencedOnesAndNothingBelowTwenty)
{
    PidReferenceMap map;
    uint16_t out[64] = {};
    EXPECT_EQ(map.listPids(out, 19), 0u);
    ASSERT_EQ(map.listPids(out, 64), 20u);
    EXPECT_EQ(out[0], 0x0000);
    EXPECT_EQ(out[2], 0x0002);
    EXPECT_EQ(out[3], 0x0010);
    EXPECT_EQ(out[18], 0x001F);
    EXPECT_EQ(out[19], 0x1FFF);
    EXPECT_FALSE(map.isComplete()) << "no PAT yet";
}

}  // namespace
}  // namespace orv::test
