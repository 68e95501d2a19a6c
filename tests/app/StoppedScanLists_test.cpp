// A stopped scan of many programs writes the lists of what it read: the health check, the PID list
// and the PCR list, bounded by the PIDs, whole after every Stop; every list that grows with the
// programs and components within a share of its own, so that one spent never empties another, and
// one cut short says what it leaves out. The end of the input's own share (the rules after the Stop,
// the checks and the exports) is given 200 items here, as a multiplex of 10,000 programs spends the
// engine's own: the lists do not hang on it. Each scan is stopped from the routing thread at a count
// of sections started on one PID, never at a moment of the clock.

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
#include "support/HostileStreams.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::stoppedlists {
namespace {

constexpr uint64_t kAllowance = 200;
constexpr uint16_t kPcrPid = 0x1FF0;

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
    StopAtPacket tap(road.engine(), stopAt, StopAtPacket::Count::Starts);
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    EXPECT_EQ(router.addPacketTap(stopPid, &tap), 0);
    // The routing thread stops the input: it is not waited for to let go of the input it stops.
    road.afterSwitches = [](Engine&) { timing::readerStopLimit.set(std::chrono::milliseconds(20)); };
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

// Rows that say a Stop left a list out or cut it short (not a list's own bound, as the PCR list's
// "and 936 more programs sharing this PCR PID, not listed").
std::vector<std::string> notListedRows(const std::vector<std::string>& rows)
{
    std::vector<std::string> found = rowsWith(rows, "Not listed: the scan was stopped");
    for (const std::string& row : rowsWith(rows, "Rest not listed"))
        found.push_back(row);
    return found;
}

TEST(StoppedScanLists, EveryListOfWhatThePartReadHeldIsWrittenWhole)
{
    const std::vector<uint16_t> eightPmtPids = {0x0000, 0x0020, 0x0021, 0x0022, 0x0023,
                                                0x0024, 0x0025, 0x0026, 0x0027, kPcrPid};
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> stream;
        uint16_t stopPid;
        int stopAt;
        std::vector<uint16_t> pids;  // each with a PID list row
        size_t programRows;          // the program list's rows (0: not judged)
        bool pcrRow;                 // the PCR list has the PCR PID's rows (a PMT named it)
        std::string programsNotRead;  // the start of the row of the programs no PMT of which was read
    };
    const std::vector<Case> cases = {
        {"1,000 programs on 8 PMT PIDs, stopped in the second round of PMTs",
         [] { return programsOnEightPmtPids(1000, 3); }, 0x0020, 200, eightPmtPids, 1000, true, ""},
        {"3,000 programs of 2 components, stopped after the PAT, in the first round of PMTs",
         [] { return programsOnEightPmtPids(3000, 2, 2); }, 0x0020, 40, eightPmtPids, 0, true,
         "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists "},
        {"3,000 programs of 2 components, stopped after all their PMTs were read",
         [] { return programsOnEightPmtPids(3000, 2, 2); }, 0x0020, 3000 / 8 + 2, eightPmtPids, 0, true, ""},
        {"a PAT of 8,000 programs stopped in its second version", [] { return patOfManyPrograms(32, 250, 2, 8); },
         0x0000, 40, {0x0000, kPcrPid}, 0, false,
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
        // A row for every PID that carried packets.
        const std::vector<std::string> pids = rows("PIDLIST");
        for (uint16_t pid : c.pids)
            EXPECT_EQ(rowsWith(pids, pidHead(pid)).size(), 1u) << pidHead(pid);
        // The PCR list, with the rows of the PCR PID (a program each, up to the list's own bound).
        EXPECT_FALSE(rows("PCR").empty());
        EXPECT_EQ(rowsWith(rows("PCR"), pidHead(kPcrPid)).empty(), !c.pcrRow);
        // The program list: a row for each component of each program taken, or of each program.
        const std::vector<std::string> programs = rows("PROGLIST");
        EXPECT_FALSE(programs.empty());
        if (c.pcrRow) {
            EXPECT_EQ(rowsWith(programs, "No Mpeg Programs found"), std::vector<std::string>{});
        }
        if (c.programRows != 0) {
            EXPECT_EQ(programs.size(), c.programRows);
        }
        // No list says it was left out or cut short.
        for (const auto& [list, listed] : s.lists)
            EXPECT_EQ(notListedRows(listed), std::vector<std::string>{}) << list;
        // Every program the PAT lists is accounted, none in a row of its own.
        const std::vector<std::string> notRead = rowsWith(rows("VIOLATIONS"), "PAT.ProgramsNotRead|");
        EXPECT_EQ(notRead.size(), c.programsNotRead.empty() ? 0u : 1u);
        if (!c.programsNotRead.empty() && !notRead.empty()) {
            EXPECT_EQ(notRead[0].rfind(c.programsNotRead, 0), 0u) << notRead[0];
        }
        EXPECT_TRUE(rowsWith(rows("VIOLATIONS"), "PAT.ProgramShortCapture").empty());
    }
}

// A list that grows with the programs is written from its first row within a share of its own,
// and so is the model it reads (here 16 programs of 8 video streams each, all taken before the
// Stop); cut short, its last row counts the programs it leaves out, and the lists after it, each
// with a share of its own, are written whole all the same. Bounded by the PIDs, the PID list, the
// PCR list and the health check are written whole whatever the share.
TEST(StoppedScanLists, AListCutShortByItsShareSaysWhatItLeavesOutAndEmptiesNoOther)
{
    constexpr uint16_t kPrograms = 16;
    constexpr uint16_t kComponents = 8;
    const std::vector<uint8_t> stream = programsOnEightPmtPids(kPrograms, 3, kComponents);
    // Stopped as the third round's PMTs start on 0x0020 (two programs a round there): every PMT of
    // the first two was taken.
    constexpr int kStopAt = 2 * kPrograms / 8 + 1;
    const Stopped whole = scanStopped(stream, 0x0020, kStopAt, EngineOptions{});
    ASSERT_TRUE(whole.stopped);
    const std::vector<std::string> pidRows = whole.lists.at("PIDLIST");
    // A row for every PID named (the PAT's, the PMT PIDs, the components' and the PCR PID).
    ASSERT_EQ(pidRows.size(), 1u + 8u + kComponents + 1u);
    // A row for each component of each program, and one for its PCR PID, which no stream is on.
    constexpr size_t kRowsEach = kComponents + 1;
    ASSERT_EQ(whole.lists.at("PROGLIST").size(), size_t(kPrograms) * kRowsEach);

    struct Case {
        const char* name;
        uint64_t share;
        size_t programRows;   // rows listed before the last
        std::string lastRow;  // the start of the program list's last row
    };
    // The model weighs 1 + 8 streams a program, its rows 1 + 9 (each stream and the PCR PID); the
    // network model, which every share here has room for, a PMT 1.
    const Case cases[] = {
        {"room for the model of five programs and their rows", 5 * (1 + kRowsEach), 5 * kRowsEach,
         "Rest not listed: 11 programs, the scan was stopped while this list was filled|"},
        {"room for the model of three programs and their rows", 3 * (1 + kRowsEach), 3 * kRowsEach,
         "Rest not listed: 13 programs, the scan was stopped while this list was filled|"},
        {"room for the model of four programs and their rows", 4 * (1 + kRowsEach), 4 * kRowsEach,
         "Rest not listed: 12 programs, the scan was stopped while this list was filled|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.listItemsAfterAbort = c.share;
        const Stopped s = scanStopped(stream, 0x0020, kStopAt, options);
        ASSERT_TRUE(s.stopped);
        const std::vector<std::string>& programs = s.lists.at("PROGLIST");
        ASSERT_EQ(programs.size(), c.programRows + 1);
        EXPECT_EQ(programs.back().rfind(c.lastRow, 0), 0u) << programs.back();
        // The lists bounded by the PIDs, whole.
        EXPECT_EQ(s.lists.at("PIDLIST"), pidRows);
        EXPECT_EQ(s.lists.at("STREAMSTATS").size(), whole.lists.at("STREAMSTATS").size());
        EXPECT_EQ(s.lists.at("PCR").size(), whole.lists.at("PCR").size());
        // The program list's share left the lists after it theirs (each of a row or two here; the
        // section and repetition lists before it may be cut short by their own).
        for (const auto& [list, listed] : s.lists)
            if (list != "PROGLIST" && list != "SECTIONLIST" && list != "REPETITION") {
                EXPECT_EQ(notListedRows(listed), std::vector<std::string>{}) << list;
            }
    }
}

}  // namespace
}  // namespace orv::test::stoppedlists
