// A PMT the scan read is never called "not sent", and the PIDs a PMT it read names are named.
//
// Kept: past the SI database's 1 MiB pool every listed program's PMT is kept all the same (the PMT
// store is sized by what the PAT lists); where a smaller bound really turns PMTs away, one row
// says how many were read and not kept, and none of them is called not sent.
//
// Stopped: what the scan read ends at the last packet routed, whatever the reader had read ahead of
// the routing into the packet ring (here the reader takes the file in pieces of 1 MiB, each taken
// whole by the demultiplexer before the next is read, so that what it read at the Stop is the same
// on every run): every program the PAT lists is accounted once: its PMT taken, read and not taken,
// or not read. And a PAT that reaches the tables after the Stop asks for no PMT: the PMTs the SI
// cache holds whole reach the tables all the same, so their programs are listed and their PIDs
// named.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DuePackets.h"
#include "StopAtPacket.h"
#include "WholeRoad.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/engine/StopAllowance.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/core/sicache/PmtStore.h"
#include "engine/model/SIReportCoordinator.h"
#include "support/HostileStreams.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::pmtsread {
namespace {

constexpr uint16_t kPcrPid = 0x1FF0;

// The rows of a list that contain the text, each as a line.
std::vector<std::string> rowsOf(WholeRoad& road, const std::string& list, const std::string& text)
{
    const ListLines lines = road.lists();
    return lines.count(list) != 0 ? rowsWith(lines.at(list), text) : std::vector<std::string>{};
}

// Section `number` of two of program p's PMT, bytes long: PCR_PID 0x1FF0, stuffing descriptors in
// program_info, and in the second section the program's video stream on 0x1000 + p.
Bytes pmtSection(uint16_t program, uint8_t number, size_t bytes)
{
    constexpr size_t kFrame = 8 + 4 + 4;  // header, PCR_PID and program_info_length, CRC_32
    const size_t stream = number == 1 ? 5 : 0;
    const Bytes programInfo = stuffingDescriptors(bytes - kFrame - stream);
    Bytes body;
    put16(body, 0xE000u | kPcrPid);
    putLoop(body, programInfo);
    if (number == 1) {
        put8(body, 0x02);
        put16(body, 0xE000u | uint16_t(0x1000 + program));
        putLoop(body, {});
    }
    return longSection({.tableId = 0x02, .tableIdExtension = program, .sectionNumber = number, .lastSectionNumber = 1},
                       body);
}

// A PAT of `programs` programs on PMT PIDs 0x0100 + n, each PMT of two sections of about 1,000
// bytes, the PAT and every PMT sent twice, with a PCR every 50 packets (0.1 ms a packet); with
// `video`, a PES packet on each program's video PID after its PMT.
std::string writeTwoSectionPmts(const std::string& folder, uint16_t programs, bool video = false)
{
    std::vector<PatEntry> entries;
    for (uint16_t n = 1; n <= programs; ++n)
        entries.push_back({n, uint16_t(0x0100 + n)});
    TsBuilder ts;
    const auto pcr = [&ts] {
        if (ts.packetCount() % 50 == 0)
            ts.pcrPacket(kPcrPid, ts.packetCount() * 2700);
    };
    for (int round = 0; round < 2; ++round) {
        for (const Bytes& section : patSections(1, entries)) {
            pcr();
            ts.section(0x0000, section);
        }
        for (const PatEntry& entry : entries) {
            for (uint8_t number : {0, 1}) {
                pcr();
                ts.section(entry.pid, pmtSection(entry.programNumber, number, 1000));
            }
            if (video) {
                pcr();
                ts.pes(uint16_t(0x1000 + entry.programNumber), pesOfLength(0xE0, 150));
            }
        }
    }
    return ts.writeFile(folder + (video ? "/two-section-pmts-video.ts" : "/two-section-pmts.ts"));
}

// 1,100 programs whose PMTs of 1,012 bytes pass the SI database's 1 MiB pool, and 200 programs whose
// PMTs of two sections of 1,000 bytes pass a bound of the PMT store that sets aside the room of
// one section for each and has room for the second sections of 50 of them: no PMT that came is
// called not sent; what the bound turned away is counted in one row, as read and not kept.
TEST(PmtsRead, PmtsPastAStoreBoundAreReadAndNotKeptNeverNotSent)
{
    TempFolder folder;
    const std::string large = folder.path() + "/large-pmts.ts";
    {
        const std::vector<uint8_t> bytes = listedPmts(1100, 1100, 2, 1012);
        std::ofstream(large, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
    }
    const std::string twoSections = writeTwoSectionPmts(folder.path(), 200);
    constexpr uint64_t kBound = 200 * 1056 + 50 * 1008;
    const std::string notKept = "PMT.StoreLimit|PAT 0x0001 (ver0) lists 150 programs whose PMT was read and not "
                                "kept: the PMT store of an input holds at most 255 KiB| p0 i0 k0";
    struct Case {
        const char* name;
        std::string input;
        std::optional<uint64_t> bound;  // the store's own when none
        std::vector<std::string> rows;  // PMT.StoreLimit
        std::string lastKept;           // a component of the last program whose PMT was kept
        std::string firstNotKept;       // of the first whose PMT was not (none: every one was)
    };
    const Case cases[] = {
        {"1,100 PMTs of 1,012 bytes, the store's own bound", large, {}, {}, "|Program 1100 MPEG-2 Video Stream|", ""},
        {"200 PMTs of two sections, the store's own bound", twoSections, {}, {}, "|Program 200 MPEG-2 Video Stream|",
         ""},
        {"200 PMTs of two sections, room for 50", twoSections, kBound, {notKept}, "|Program 50 MPEG-2 Video Stream|",
         "|Program 51 MPEG-2 Video Stream|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.pmtStoreBytes = c.bound;
        WholeRoad road({}, options);
        ASSERT_EQ(road.scan(c.input), 1);
        EXPECT_EQ(rowsOf(road, "VIOLATIONS", "PAT.Program"), std::vector<std::string>{});
        EXPECT_EQ(rowsOf(road, "VIOLATIONS", "PMT.StoreLimit"), c.rows);
        EXPECT_EQ(rowsOf(road, "PROGLIST", c.lastKept).size(), 1u);
        if (!c.firstNotKept.empty()) {
            EXPECT_EQ(rowsOf(road, "PROGLIST", c.firstNotKept).size(), 0u);
        }
    }
}

// 20 programs whose PMTs of two sections name their video PID (carried) in the second, past a bound
// of the PMT store with room for the second sections of 10 of them: the PMTs turned away were read,
// and what they name is not known; the video PIDs of their programs are never called unreferenced
// in red, nor counted as such in the health check, while the bound's row says what was not kept.
TEST(PmtsRead, PidsAPmtTurnedAwayByTheStoreBoundNamesAreNeverUnreferencedInRed)
{
    TempFolder folder;
    const std::string input = writeTwoSectionPmts(folder.path(), 20, true);
    struct Case {
        const char* name;
        std::optional<uint64_t> bound;  // the store's own when none
        size_t notKeptRows;
    };
    const Case cases[] = {
        {"the store's own bound", {}, 0},
        {"room for 10 second sections", 20 * 1056 + 10 * 1008, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.pmtStoreBytes = c.bound;
        WholeRoad road({}, options);
        ASSERT_EQ(road.scan(input), 1);
        EXPECT_EQ(rowsOf(road, "VIOLATIONS", "PMT.StoreLimit").size(), c.notKeptRows);
        EXPECT_EQ(rowsOf(road, "VIOLATIONS", "PAT.Program"), std::vector<std::string>{});
        // Program 10's PMT was kept either way; program 20's only under the store's own bound.
        for (const char* pid : {"0x100A|", "0x1014|"}) {
            const std::vector<std::string> rows = rowsOf(road, "PIDLIST", pid);
            ASSERT_EQ(rows.size(), 1u) << pid;
            EXPECT_NE(rows[0].find(" p0 "), std::string::npos) << rows[0];
        }
        for (const std::string& row : rowsOf(road, "STREAMSTATS", "Unreferenced_PID"))
            EXPECT_EQ(row.find(" p1 "), std::string::npos) << row;
    }
}

// The PMTs of `programs` programs (program n on PMT PID 0x0020 + n, listedPmt of pmtBytes) sent
// once, their packets one section after another or in turn, then from 100 ms the PAT listing them
// all, whole, every 100 ms; a packet every 100 us with a PCR on 0x1FF0 every 40 ms. The PMT of
// program `damaged` comes with its CRC broken, before the PAT and after each.
struct PmtsBeforeThePat {
    uint16_t programs = 0;
    size_t pmtBytes = 27;
    bool interleaved = false;
    std::optional<uint16_t> damaged;
    static constexpr uint64_t kLengthMs = 1200;

    std::string write(const std::string& path) const
    {
        const auto pmtOf = [this](uint16_t program) {
            Bytes section = listedPmt(program, pmtBytes);
            if (damaged == program)
                corruptCrc(section);
            return section;
        };
        std::vector<PatEntry> entries;
        std::vector<std::vector<DuePacket>> pmts;
        for (uint16_t program = 1; program <= programs; ++program) {
            entries.push_back({program, uint16_t(0x0020 + program)});
            pmts.push_back(packetsOf(uint16_t(0x0020 + program), pmtOf(program)));
        }
        // Every PMT takes as many packets.
        std::vector<DuePacket> plan;
        if (interleaved) {
            for (size_t i = 0; i < pmts[0].size(); ++i)
                for (const std::vector<DuePacket>& packets : pmts)
                    plan.push_back(packets.at(i));
        } else {
            for (const std::vector<DuePacket>& packets : pmts)
                plan.insert(plan.end(), packets.begin(), packets.end());
        }
        for (uint64_t ms = 100; ms < kLengthMs; ms += 100) {
            for (const Bytes& section : patSections(1, entries))
                spread(plan, ms, 0x0000, section, 0);
            if (damaged)
                spread(plan, ms, uint16_t(0x0020 + *damaged), pmtOf(*damaged), 0);
        }
        return writeDuePackets(path, kLengthMs, plan, kPcrPid, 100);
    }
};

// PMTs sent once before the first whole PAT, in any number, all under way at once, or past the
// PMT store's bound, are read: each reaches the tables, or, past the bound, is counted as read and
// not kept; none is called "not sent". A PMT of which only sections whose CRC failed came is
// missing, and its row says so.
TEST(PmtsRead, PmtsBeforeTheFirstPatAreReadWhateverTheirNumber)
{
    struct Case {
        const char* name;
        PmtsBeforeThePat stream;
        std::optional<uint64_t> bound;  // the PMT store's own when none
        std::vector<std::string> rows;  // PAT.Program and PMT.StoreLimit
        uint16_t lastTaken;             // the last program whose PMT reached the tables
    };
    const Case cases[] = {
        {"100 programs", {100, 27, false, {}}, {}, {}, 100},
        {"1,000 programs", {1000, 27, false, {}}, {}, {}, 1000},
        {"20 programs of 1 KB, their packets in turn", {20, 1000, true, {}}, {}, {}, 20},
        {"the same past a bound with room for 10 of them", {20, 1000, true, {}}, 10 * (1000 + PmtStore::kSectionShare),
         {"PMT.StoreLimit|PAT 0x0001 (ver0) lists 10 programs whose PMT was read and not kept: the PMT store of an "
          "input holds at most 10 KiB| p0 i0 k0"},
         10},
        {"10 programs, the PMT of program 4 damaged every time", {10, 27, false, 4}, {},
         {"PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x0024) for program 4 but every section of its PMT "
          "sent failed its CRC| p1 i0 k0"},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.pmtStoreBytes = c.bound;
        WholeRoad road({}, options);
        ASSERT_EQ(road.scan(c.stream.write(road.folder() + "/pmts-before-the-pat.ts")), 1);
        std::vector<std::string> rows = rowsOf(road, "VIOLATIONS", "PAT.Program");
        for (const std::string& row : rowsOf(road, "VIOLATIONS", "PMT.StoreLimit"))
            rows.push_back(row);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(rowsOf(road, "VIOLATIONS", "was not sent"), std::vector<std::string>{});
        // Every PMT came and is timed: one section before the PAT (each time, the damaged one).
        const std::vector<std::string> timed = rowsOf(road, "REPETITION", "PMT (0x02) Program ");
        EXPECT_EQ(timed.size(), size_t(c.stream.programs));
        const std::string last = "|Program " + std::to_string(c.lastTaken) + " MPEG-2 Video Stream|";
        EXPECT_EQ(rowsOf(road, "PROGLIST", last).size(), 1u);
        const std::string next = "|Program " + std::to_string(c.lastTaken + 1) + " MPEG-2 Video Stream|";
        EXPECT_EQ(rowsOf(road, "PROGLIST", next).size(), 0u);
    }
}

// One scan with every analysis on that a thread of the engine stops (the routing thread, or the
// one that hands the tables on): it is not waited for to let go of the input it stops.
void scanStoppedFromWithin(WholeRoad& road, const std::string& input)
{
    FastScanTiming fast;
    timing::readerStopLimit.set(std::chrono::milliseconds(20));
    switchEverythingOn(road.engine());
    road.engine().resetSearch();
    ASSERT_EQ(road.engine().addInputFile(input.c_str()), 0);
    ScanEventListener events;
    EXPECT_EQ(road.engine().doScan(&events), 1);
    EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Stopped), std::vector<std::string>{});
}

// What the rows of a stopped scan say of the programs its PAT lists and whose PMT the tables did
// not take: how many of them each account holds (from "lists N programs"), and the first program
// it names.
struct Account {
    size_t programs = 0;
    int first = 0;
};
Account accountOf(const std::vector<std::string>& rows)
{
    Account account;
    std::smatch match;
    for (const std::string& row : rows) {
        if (std::regex_search(row, match, std::regex("lists ([0-9]+) programs? .*: programs? ([0-9]+)"))) {
            account.programs += std::stoul(match[1]);
            account.first = std::stoi(match[2]);
        }
    }
    return account;
}

// The rows of a stopped scan's account of the programs its PAT lists, at most one of each: none
// calls a PMT not sent, each counts its programs and names the first few.
struct StoppedAccount {
    std::vector<std::string> notTakenRows;
    std::vector<std::string> notReadRows;
    Account notTaken;
    Account notRead;
};
StoppedAccount stoppedAccount(WholeRoad& road)
{
    for (const char* notSent : {"PAT.ProgramMissing", "PAT.ProgramShortCapture", "PAT.ProgramNotSeen"})
        EXPECT_EQ(rowsOf(road, "VIOLATIONS", notSent), std::vector<std::string>{}) << notSent;
    StoppedAccount account;
    account.notTakenRows = rowsOf(road, "VIOLATIONS", "PAT.ProgramsNotTaken|");
    account.notReadRows = rowsOf(road, "VIOLATIONS", "PAT.ProgramsNotRead|");
    EXPECT_LE(account.notTakenRows.size(), 1u);
    EXPECT_LE(account.notReadRows.size(), 1u);
    account.notTaken = accountOf(account.notTakenRows);
    account.notRead = accountOf(account.notReadRows);
    return account;
}

// One PAT of 10,000 programs on 8 PMT PIDs (program n on 0x0020 + (n - 1) mod 8), every PMT of 27
// bytes once a second, in two rounds of 10,264 packets (the PAT's 40 sections of 6 packets, the
// PMTs, a PCR every 40 ms). The reader takes the file in pieces of 1 MiB (5,577 packets), each
// taken whole by the demultiplexer before the next is read, so that at the Stop it has read ahead
// of the routing to the end of its piece: stopped in the first round at the 100th PMT of 0x0020
// (program 793, 0.07 s after the PAT), it had read the PMTs up to program 5,323; at the 750th
// (program 5,993, 0.6 s after the PAT: the PMTs of the programs after were due), the whole round.
// What it read ahead is no part of what the stopped scan read, which ends at the last packet
// routed: the tables took every PMT routed as it came (none is left to take after the Stop), and
// the programs whose PMT lay past the last packet routed are counted in one row, which names the
// first of them, as information while the part read had not run the PMT's period after the PAT
// named them and in red once it had; never called not sent (nor "not sent for the part read").
// With the programs whose PMT the tables took they make up the 10,000 the PAT lists. Stopped in
// the second round, every PMT was taken.
TEST(PmtsRead, AStoppedScanAccountsForEveryListedProgramAndNeverCallsAPmtItReadNotSent)
{
    TempFolder folder;
    const std::string input = folder.path() + "/10000-programs.ts";
    {
        const std::vector<uint8_t> bytes = listedPmts(10000, 8, 2);
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
    }
    constexpr size_t kPrograms = 10000;
    struct Case {
        const char* name;
        int stopAt;       // PMT packets of 0x0020 routed
        int firstUnread;  // the first program whose PMT was not routed
        const char* notReadPriority;
    };
    const Case cases[] = {
        {"in the first round, 0.07 s after the PAT", 100, 794, " p0 "},
        {"in the first round, 0.6 s after the PAT", 750, 5994, " p1 "},
        {"in the second round", 1250 + 100, 10001, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        auto* coordinator = dynamic_cast<SIReportCoordinator*>(road.engine().scanItem(0));
        ASSERT_NE(coordinator, nullptr);
        StopAtPacket tap(road.engine(), c.stopAt);
        size_t taken = 0;
        size_t takenAfterStop = 0;
        coordinator->setTableHook([&](const char* table) {
            if (std::string(table) != "PMT")
                return;
            ++taken;
            takenAfterStop += tap.stopped() ? 1 : 0;
        });
        PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
        ASSERT_EQ(router.addPacketTap(0x0020, &tap), 0);
        road.fileSource()->setReadPlan({FileSource::kMaxPiece});
        scanStoppedFromWithin(road, input);
        road.fileSource()->setReadPlan({});
        router.removePacketTap(&tap);
        coordinator->setTableHook({});
        ASSERT_TRUE(tap.stopped());

        EXPECT_EQ(takenAfterStop, 0u);
        const StoppedAccount account = stoppedAccount(road);
        const std::vector<std::string>& notReadRows = account.notReadRows;
        const Account& notRead = account.notRead;
        EXPECT_EQ(account.notTaken.programs, 0u);
        EXPECT_EQ(taken + notRead.programs, kPrograms);
        EXPECT_EQ(notRead.programs, kPrograms + 1 - size_t(c.firstUnread));
        if (notRead.programs != 0) {
            EXPECT_EQ(notRead.first, c.firstUnread);
            EXPECT_NE(notReadRows[0].find(c.notReadPriority), std::string::npos) << notReadRows[0];
        }
    }
}

// Rounds of a PAT of programs first to last (version `version`, program n on PMT PID 0x0020 + n
// mod 8) and, after it, the listedPmt of each of them in program order, a PCR every 100 PMTs.
std::vector<uint8_t> patRounds(const std::vector<std::tuple<uint8_t, uint16_t, uint16_t>>& rounds)
{
    TsBuilder ts;
    const auto pcr = [&ts] { ts.pcrPacket(kPcrPid, uint64_t(ts.packetCount()) * 188 * 8 * 27 / 10); };
    for (const auto& [version, first, last] : rounds) {
        std::vector<PatEntry> entries;
        for (uint32_t n = first; n <= last; ++n)
            entries.push_back({uint16_t(n), uint16_t(0x0020 + n % 8)});
        pcr();
        ts.sections(0x0000, patSections(1, entries, {.version = version}));
        for (uint32_t n = first; n <= last; ++n) {
            ts.section(uint16_t(0x0020 + n % 8), listedPmt(uint16_t(n)));
            if (n % 100 == 0)
                pcr();
        }
    }
    pcr();
    return ts.bytes();
}

// Stopped as a PAT reaches the tables, the end of the input has that PAT's rules to run after the
// Stop, and they may take all the allowance of the work at the end of the input (here a PAT of
// 3,000 programs, or that allowance lowered to nothing): every program the PAT lists is still
// accounted, in the rows of a stopped scan, whatever the rest of the end of the input could do.
// The tables take the PMTs read within their own allowance (at most 24 PMTs of 27 bytes), in
// program order; the rest of the PMTs of the first round that the reader's threads had come to are
// read and not taken, the others not read (where that split falls depends on how far those
// threads ran ahead of the tables: the accounts start after the last PMT taken either way). In
// the second input the Stop comes as the PAT's second version (programs 1,001 to 3,000) reaches
// the tables, after every PMT of the first version's 2,000 programs: of the second version's
// programs, 1,001 to 2,000 have theirs in the tables, and those after within the allowance.
TEST(PmtsRead, AStopAsAPatReachesTheTablesAccountsForEveryProgramItListsWhateverTheEndOfTheInputTook)
{
    TempFolder folder;
    const std::string one = folder.path() + "/one-version.ts";
    const std::string two = folder.path() + "/two-versions.ts";
    for (const auto& [path, bytes] : {std::pair{one, patRounds({{0, 1, 3000}, {0, 1, 3000}})},
                                      std::pair{two, patRounds({{0, 1, 2000}, {1, 1001, 3000}, {1, 1001, 3000}})}})
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    struct Case {
        const char* name;
        std::string input;
        int stopAtPat;                           // the PAT version reaching the tables
        std::optional<uint64_t> itemsAfterAbort;  // the engine's own when none
        size_t listed;                           // by the last PAT version taken
        size_t takenBefore;                      // PMTs taken that it does not list
        int firstListed;
    };
    const Case cases[] = {
        {"one version", one, 1, {}, 3000, 0, 1},
        {"one version, no allowance for the end of the input", one, 1, 0, 3000, 0, 1},
        {"two versions, no allowance for the end of the input", two, 2, 0, 2000, 1000, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.itemsAfterAbort = c.itemsAfterAbort;
        WholeRoad road({}, options);
        auto* coordinator = dynamic_cast<SIReportCoordinator*>(road.engine().scanItem(0));
        ASSERT_NE(coordinator, nullptr);
        size_t taken = 0;
        int pats = 0;
        std::atomic<bool> stopped{false};
        coordinator->setTableHook([&](const char* table) {
            const std::string name(table);
            taken += name == "PMT" ? 1 : 0;
            if (name == "PAT" && ++pats == c.stopAtPat)
                stopped = road.engine().abort() == 0;
        });
        scanStoppedFromWithin(road, c.input);
        coordinator->setTableHook({});
        ASSERT_TRUE(stopped);

        const StoppedAccount account = stoppedAccount(road);
        const size_t takenListed = taken - c.takenBefore;
        EXPECT_LE(takenListed, c.listed);
        EXPECT_EQ(takenListed + account.notTaken.programs + account.notRead.programs, c.listed);
        ASSERT_FALSE(account.notTakenRows.empty() && account.notReadRows.empty());
        const int first = account.notTakenRows.empty() ? account.notRead.first : account.notTaken.first;
        EXPECT_EQ(first, c.firstListed + int(takenListed));
    }
}

// Programs 1 to 3, their PMTs (PCR_PID 0x0200, one video stream each, a PES packet of one of them
// every 10th packet) sent before the PAT and every 1000 packets, the PAT from packet 20 every 1000 packets. Stopped as the PAT reaches the
// tables, the engine asks for no PMT; the PMTs the SI cache took whole before the PAT reach the
// tables all the same: the programs are listed and their video PIDs named, not "Not Referenced".
TEST(PmtsRead, PmtsAStopKeptFromBeingAskedForReachTheTables)
{
    const Bytes pat = test::pat(1, {{1, 0x0101}, {2, 0x0102}, {3, 0x0103}});
    TsBuilder ts;
    for (int i = 0; i < 4000; ++i) {
        const int slot = i % 1000;
        if (i % 100 == 0)
            ts.pcrPacket(0x0200, uint64_t(i) * 2700);
        else if (slot >= 1 && slot <= 3)
            ts.section(uint16_t(0x0100 + slot), test::pmt(uint16_t(slot), 0x0200, {}, {{0x02, uint16_t(0x0200 + slot)}}));
        else if (slot == 20)
            ts.section(0x0000, pat);
        else if (i % 10 == 5)
            ts.pes(uint16_t(0x0201 + i / 10 % 3), pesOfLength(0xE0, 150));
        else
            ts.nullPackets(1);
    }
    TempFolder folder;
    const std::string input = ts.writeFile(folder.path() + "/pmts-before-the-pat.ts");

    WholeRoad road;
    auto* coordinator = dynamic_cast<SIReportCoordinator*>(road.engine().scanItem(0));
    ASSERT_NE(coordinator, nullptr);
    std::atomic<bool> stopped{false};
    coordinator->setTableHook([&](const char* table) {
        if (!stopped && std::string(table) == "PAT")
            stopped = road.engine().abort() == 0;
    });
    scanStoppedFromWithin(road, input);
    coordinator->setTableHook({});
    ASSERT_TRUE(stopped);
    EXPECT_EQ(rowsOf(road, "PROGLIST", "No Mpeg Programs found"), std::vector<std::string>{});
    for (int program = 1; program <= 3; ++program) {
        SCOPED_TRACE(program);
        char pid[8];
        std::snprintf(pid, sizeof pid, "0x%04X", unsigned(0x0200 + program));
        const std::vector<std::string> rows = rowsOf(road, "PIDLIST", std::string(pid) + "|");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NE(rows[0].find("Program " + std::to_string(program) + " MPEG-2 Video Stream"), std::string::npos)
            << rows[0];
        EXPECT_EQ(rows[0].find("Not Referenced"), std::string::npos) << rows[0];
    }
    EXPECT_EQ(rowsOf(road, "VIOLATIONS", "PAT.Program"), std::vector<std::string>{});
}

}  // namespace
}  // namespace orv::test::pmtsread
