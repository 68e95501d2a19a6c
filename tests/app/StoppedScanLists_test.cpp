// A stopped scan of many programs writes its health check and its PID list whatever the rest of the
// end of its input took, and every other list says in one row when the work a Stop allows did not
// come to it. The model of the programs whose PMTs the tables took uses up the allowance here as it
// does for a multiplex of 10,000 programs with the engine's own: the engine is given 200 items.
// Programs of which no PMT came take no work of the end of the input (one row counts them), so the
// lists of a stopped scan of a PAT alone are all filled. Each scan is stopped from the routing
// thread at a count of sections started on one PID, never at a moment of the clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "StopAtPacket.h"
#include "WholeRoad.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/model/SIReportCoordinator.h"
#include "support/HostileStreams.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::stoppedlists {
namespace {

constexpr uint64_t kAllowance = 200;
constexpr uint16_t kPcrPid = 0x1FF0;
const std::string kNotReached = "Not listed: the scan was stopped before this list was filled|";
const std::string kCutShort = "Rest not listed: the scan was stopped while this list was filled|";

// `programs` programs on 8 PMT PIDs (0x0020 on), in `rounds` rounds of the PAT and every PMT (each
// naming the PCR PID, which carries a PCR before each round and after every 100 PMTs, at 10 Mbit/s,
// and `components` video streams on PIDs 0x0100 on, the same for every program).
std::vector<uint8_t> programsOnEightPmtPids(uint16_t programs, int rounds, uint16_t components = 0)
{
    std::vector<PmtStream> streams;
    for (uint16_t k = 0; k < components; ++k)
        streams.push_back({0x02, uint16_t(0x0100 + k)});
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= programs; ++program)
        entries.push_back({program, uint16_t(0x0020 + program % 8)});
    const std::vector<Bytes> patTable = patSections(1, entries);
    TsBuilder ts;
    const auto pcr = [&ts] { ts.pcrPacket(kPcrPid, uint64_t(ts.packetCount()) * 188 * 8 * 27 / 10); };
    for (int round = 0; round < rounds; ++round) {
        pcr();
        ts.sections(0x0000, patTable);
        for (uint16_t program = 1; program <= programs; ++program) {
            ts.section(uint16_t(0x0020 + program % 8), pmt(program, kPcrPid, {}, streams));
            if (program % 100 == 0)
                pcr();
        }
    }
    return ts.bytes();
}

struct Stopped {
    bool stopped = false;
    ListLines lists;
    // What the PID usage, the PID list and the health check weighed after the Stop.
    uint64_t firstListItems = 0;
};

EngineOptions withAllowance()
{
    EngineOptions options;
    options.itemsAfterAbort = kAllowance;
    return options;
}

Stopped scanStopped(const std::vector<uint8_t>& bytes, uint16_t stopPid, int stopAt,
                    const EngineOptions& options = withAllowance())
{
    TempFolder folder;
    const std::string input = folder.path() + "/programs.ts";
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    WholeRoad road({}, options);
    auto* coordinator = dynamic_cast<SIReportCoordinator*>(road.engine().scanItem(0));
    EXPECT_NE(coordinator, nullptr);
    StopAtPacket tap(road.engine(), stopAt, StopAtPacket::Count::Starts);
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    EXPECT_EQ(router.addPacketTap(stopPid, &tap), 0);
    // The routing thread stops the input: it is not waited for to let go of the input it stops.
    road.afterSwitches = [](Engine&) { timing::readerStopLimit.set(std::chrono::milliseconds(20)); };
    EXPECT_EQ(road.scan(input), 1);
    router.removePacketTap(&tap);
    EXPECT_EQ(listDisagreements(road.listCells(), tap.stopped() ? ScanEnd::Stopped : ScanEnd::Whole),
              std::vector<std::string>{});
    return {tap.stopped(), road.lists(),
            coordinator != nullptr ? coordinator->stopAllowance().firstLists().itemsAfterAbort() : 0};
}

std::string pidHead(uint16_t pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X|", unsigned(pid));
    return text;
}

TEST(StoppedScanLists, TheHealthCheckAndThePidListComeFirstAndAListNotReachedSaysSo)
{
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> stream;
        uint16_t stopPid;
        int stopAt;
        std::vector<uint16_t> pids;  // each with a PID list row
        bool listsReached;           // the end of the input is within the allowance
        std::string programsNotRead;  // the row of the programs no PMT of which was read, if any
    };
    const std::vector<Case> cases = {
        {"1,000 programs on 8 PMT PIDs, stopped in the second round of PMTs",
         [] { return programsOnEightPmtPids(1000, 3); }, 0x0020, 200,
         {0x0000, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, kPcrPid}, false, ""},
        {"a PAT of 8,000 programs stopped in its second version", [] { return patOfManyPrograms(32, 250, 2, 8); },
         0x0000, 40, {0x0000, kPcrPid}, true,
         "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 8000 programs no PMT of which was read before the scan was "
         "stopped: programs 1, 2, 3, 4, 5, 6, 7, 8 and 7992 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stopped s = scanStopped(c.stream(), c.stopPid, c.stopAt);
        ASSERT_TRUE(s.stopped);
        const auto rows = [&s](const char* list) { return s.lists.count(list) ? s.lists.at(list) : std::vector<std::string>{}; };

        // The health check, whole.
        const std::vector<std::string> health = rows("STREAMSTATS");
        EXPECT_EQ(rowsWith(health, "Stream: programs.ts").size(), 1u);
        EXPECT_EQ(rowsWith(health, "Unreferenced_PID: ").size(), 1u);
        EXPECT_EQ(rowsWith(health, "PSI pointer_field error: ").size(), 1u);
        EXPECT_TRUE(rowsWith(health, "Not listed").empty());
        // A row for every PID that carried packets, and none that says the list was cut short.
        const std::vector<std::string> pids = rows("PIDLIST");
        for (uint16_t pid : c.pids)
            EXPECT_EQ(rowsWith(pids, pidHead(pid)).size(), 1u) << pidHead(pid);
        EXPECT_TRUE(rowsWith(pids, "not listed").empty());
        EXPECT_TRUE(rowsWith(pids, "Not listed").empty());
        // The lists the allowance did not come to: one row each that says so.
        for (const char* list : {"SECTIONLIST", "REPETITION", "PCR", "PROGLIST", "EMMECM", "SERVICESACTUALTS"}) {
            const std::vector<std::string> listed = rows(list);
            if (c.listsReached) {
                EXPECT_TRUE(rowsWith(listed, "not listed").empty()) << list;
                EXPECT_TRUE(rowsWith(listed, "Not listed").empty()) << list;
                continue;
            }
            ASSERT_EQ(listed.size(), 1u) << list;
            EXPECT_EQ(listed[0].rfind(kNotReached, 0), 0u) << list << ": " << listed[0];
        }
        // Every program the PAT lists is accounted, none in a row of its own.
        const std::vector<std::string> notRead = rowsWith(rows("VIOLATIONS"), "PAT.ProgramsNotRead|");
        EXPECT_EQ(notRead.size(), c.programsNotRead.empty() ? 0u : 1u);
        if (!c.programsNotRead.empty() && !notRead.empty()) {
            EXPECT_EQ(notRead[0].rfind(c.programsNotRead, 0), 0u) << notRead[0];
        }
        EXPECT_TRUE(rowsWith(rows("VIOLATIONS"), "PAT.ProgramShortCapture").empty());
        // Where the work was cut short, neither findings list claims there were none.
        if (!c.listsReached) {
            EXPECT_TRUE(rowsWith(rows("VIOLATIONS"), "No SI Violations detected").empty());
            EXPECT_TRUE(rowsWith(rows("DYNAMICCHANGES"), "No SI Dynamic updates detected").empty());
        }
    }
}

// The PID usage of a stopped scan weighs what it describes: each program of the PAT, each PMT and
// every component it lists (here 16 programs of 8 video streams each, all taken before the Stop),
// and each row of the PID list; the health check reads that usage. With one item less in the share
// they come first with, the PID list is cut short at its last row ("Rest not listed"), and with
// less than the usage both lists are left out, each saying so in its one row, never a list that
// reads as whole.
TEST(StoppedScanLists, TheListsThatComeFirstWeighEveryComponentOfEveryPmtTheyDescribe)
{
    constexpr uint16_t kPrograms = 16;
    constexpr uint16_t kComponents = 8;
    const std::vector<uint8_t> stream = programsOnEightPmtPids(kPrograms, 3, kComponents);
    // Stopped as the third round's PMTs start on 0x0020 (two programs a round there): every PMT of
    // the first two was taken.
    constexpr int kStopAt = 2 * kPrograms / 8 + 1;
    constexpr uint64_t kUsage = kPrograms + kPrograms * (1 + kComponents);
    const Stopped whole = scanStopped(stream, 0x0020, kStopAt, EngineOptions{});
    ASSERT_TRUE(whole.stopped);
    const std::vector<std::string> pidRows = whole.lists.at("PIDLIST");
    // A row for every PID named (the PAT's, the PMT PIDs, the components' and the PCR PID).
    ASSERT_EQ(pidRows.size(), 1u + 8u + kComponents + 1u);
    EXPECT_TRUE(rowsWith(pidRows, "not listed").empty());
    EXPECT_TRUE(rowsWith(whole.lists.at("STREAMSTATS"), "Not listed").empty());
    EXPECT_EQ(whole.firstListItems, kUsage + pidRows.size());

    struct Case {
        const char* name;
        uint64_t share;
        std::string pidList;  // the start of the PID list's last row
        size_t pidRows;
    };
    const Case cases[] = {
        {"one item less than they weigh: the PID list cut short", whole.firstListItems - 1, kCutShort,
         pidRows.size()},
        {"less than the PID usage: neither list", kUsage - 1, kNotReached, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.firstListItemsAfterAbort = c.share;
        const Stopped s = scanStopped(stream, 0x0020, kStopAt, options);
        ASSERT_TRUE(s.stopped);
        const std::vector<std::string>& pids = s.lists.at("PIDLIST");
        ASSERT_EQ(pids.size(), c.pidRows);
        EXPECT_EQ(pids.back().rfind(c.pidList, 0), 0u) << pids.back();
        // The health check reads the usage the PID list was cut in: its one row says so.
        const std::vector<std::string>& health = s.lists.at("STREAMSTATS");
        ASSERT_EQ(health.size(), 1u);
        EXPECT_EQ(health[0].rfind(kNotReached, 0), 0u) << health[0];
        EXPECT_LE(s.firstListItems, c.share);
    }
}

}  // namespace
}  // namespace orv::test::stoppedlists
