// A stopped scan of many programs writes its health check and its PID list whatever the rest of the
// end of its input took, and every other list says in one row when the work a Stop allows did not
// come to it. The model of the programs whose PMTs the tables took uses up the allowance here as it
// does for a multiplex of 10,000 programs with the engine's own: the engine is given 200 items.
// Programs of which no PMT came take no work of the end of the input (one row counts them), so the
// lists of a stopped scan of a PAT alone are all filled. Each scan is stopped from the routing
// thread at a count of sections started on one PID, never at a moment of the clock.

#include <gtest/gtest.h>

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
#include "engine/core/scan/TsInputChain.h"
#include "support/HostileStreams.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::stoppedlists {
namespace {

constexpr uint64_t kAllowance = 200;
constexpr uint16_t kPcrPid = 0x1FF0;
const std::string kNotReached = "Not listed: the scan was stopped before this list was filled|";

// `programs` programs on 8 PMT PIDs (0x0020 on), in `rounds` rounds of the PAT and every PMT (each
// naming the PCR PID, which carries a PCR before each round and after every 100 PMTs, at 10 Mbit/s).
std::vector<uint8_t> programsOnEightPmtPids(uint16_t programs, int rounds)
{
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
            ts.section(uint16_t(0x0020 + program % 8), pmt(program, kPcrPid, {}, {}));
            if (program % 100 == 0)
                pcr();
        }
    }
    return ts.bytes();
}

struct Stopped {
    bool stopped = false;
    ListLines lists;
};

Stopped scanStopped(const std::vector<uint8_t>& bytes, uint16_t stopPid, int stopAt)
{
    TempFolder folder;
    const std::string input = folder.path() + "/programs.ts";
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EngineOptions options;
    options.itemsAfterAbort = kAllowance;
    WholeRoad road({}, options);
    StopAtPacket tap(road.engine(), stopAt, StopAtPacket::Count::Starts);
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    EXPECT_EQ(router.addPacketTap(stopPid, &tap), 0);
    EXPECT_EQ(road.scan(input), 1);
    router.removePacketTap(&tap);
    EXPECT_EQ(listDisagreements(road.listCells(), tap.stopped() ? ScanEnd::Stopped : ScanEnd::Whole),
              std::vector<std::string>{});
    return {tap.stopped(), road.lists()};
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

}  // namespace
}  // namespace orv::test::stoppedlists
