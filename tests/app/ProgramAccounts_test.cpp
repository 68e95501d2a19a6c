// Every program the PAT lists is accounted once, for its PMT on the PID the PAT lists it on at the
// end of what was read: a program that a later PAT version moved to a PID where its PMT never came
// is not taken for sent because a PMT of it came on the PID it left (the row says where that one
// came, and the program list says whose components it shows), and a program_number that a PAT
// lists twice is one program. Read to the end, and stopped from within the scan as a table
// reaches the tables or at a packet routed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <chrono>
#include <string>
#include <vector>

#include "StopAtPacket.h"
#include "WholeRoad.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/model/SIReportCoordinator.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::programaccounts {
namespace {

std::vector<std::string> rowsOf(WholeRoad& road, const std::string& list, const std::string& text)
{
    const ListLines lines = road.lists();
    return lines.count(list) != 0 ? rowsWith(lines.at(list), text) : std::vector<std::string>{};
}

// The rows of the accounts of the programs the PAT lists, in their order.
std::vector<std::string> accountRows(WholeRoad& road)
{
    std::vector<std::string> rows;
    for (const std::string& row : rowsOf(road, "VIOLATIONS", "|"))
        if (row.rfind("PAT.Program", 0) == 0 || row.rfind("PMT.StoreLimit", 0) == 0)
            rows.push_back(row);
    return rows;
}

// How a scan ends: read to its end, stopped as the nth table of a kind reaches the tables, or at
// the nth packet routed on a PID.
struct Ending {
    const char* table = nullptr;  // null: no Stop at a table
    int nthTable = 0;
    uint16_t pid = 0;
    int nthPacket = 0;  // 0: no Stop at a packet
};

// One scan with every analysis on, ended as said; whether a Stop asked for was taken.
bool scanEnded(WholeRoad& road, const std::string& input, const Ending& ending)
{
    if (ending.table == nullptr && ending.nthPacket == 0)
        return road.scan(input) == 1;
    auto* coordinator = dynamic_cast<SIReportCoordinator*>(road.engine().scanItem(0));
    if (coordinator == nullptr)
        return false;
    std::atomic<bool> stopped{false};
    int tables = 0;
    if (ending.table != nullptr) {
        coordinator->setTableHook([&](const char* table) {
            if (std::string(table) == ending.table && ++tables == ending.nthTable)
                stopped = road.engine().abort() == 0;
        });
    }
    StopAtPacket tap(road.engine(), ending.nthPacket);
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    if (ending.nthPacket != 0) {
        EXPECT_EQ(router.addPacketTap(ending.pid, &tap), 0);
    }
    {
        FastScanTiming fast;
        // The input a thread of the engine stops is not waited for to let go of that thread.
        timing::readerStopLimit.set(std::chrono::milliseconds(20));
        switchEverythingOn(road.engine());
        road.engine().resetSearch();
        EXPECT_EQ(road.engine().addInputFile(input.c_str()), 0);
        ScanEventListener events;
        EXPECT_EQ(road.engine().doScan(&events), 1);
    }
    router.removePacketTap(&tap);
    coordinator->setTableHook({});
    return stopped || tap.stopped();
}

// 2 s at a packet a millisecond: every 100 ms a PCR on 0x0100, the PAT, program 1's PMT and
// program 2's. The PAT lists program 1 on 0x1001 and program 2 on 0x1002; from 1 s its version 1
// lists program 1 on `movedTo`. Program 1's PMT (an audio stream on 0x0111, carried until 1 s)
// comes on 0x1001 until 1 s, or only once, before the first PAT; with `sentThere`, on movedTo
// from 1 s. Program 2's PMT (a video stream on 0x0121, carried all through) comes on 0x1002.
std::string writeMovedProgram(const std::string& path, bool onlyBeforeThePat, bool sentThere,
                              uint16_t movedTo = 0x1003)
{
    SectionHeader v1;
    v1.version = 1;
    const Bytes pats[] = {test::pat(1, {{1, 0x1001}, {2, 0x1002}}), test::pat(1, {{1, movedTo}, {2, 0x1002}}, v1)};
    const Bytes pmt1 = test::pmt(1, 0x0100, {}, {{0x04, 0x0111}});
    const Bytes pmt2 = test::pmt(2, 0x0100, {}, {{0x02, 0x0121}});
    TsBuilder ts;
    if (onlyBeforeThePat)
        ts.section(0x1001, pmt1);
    for (int i = 0; i < 2000; ++i) {
        const int slot = i % 100;
        const bool moved = i >= 1000;
        if (slot == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 27000);
        else if (slot == 1)
            ts.section(0x0000, pats[moved ? 1 : 0]);
        else if (slot == 2 && !moved && !onlyBeforeThePat)
            ts.section(0x1001, pmt1);
        else if (slot == 2 && moved && sentThere)
            ts.section(movedTo, pmt1);
        else if (slot == 3)
            ts.section(0x1002, pmt2);
        else if (slot % 10 == 5)
            ts.pes(moved ? 0x0121 : 0x0111, pesOfLength(moved ? 0xE0 : 0xC0, 150));
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(path);
}

// Program 1's account is of its PMT on the PID the last PAT version lists it on. Where none came
// there, it is missing (read to the end) or not read (stopped), never taken, though a PMT of it
// came on the PID it left: the row says where that one was taken, and the program list, which
// shows that PMT's components, says whose they are; the PID list calls the new PID not
// transmitted. Where its PMT came on the new PID, nothing is said of it. Program 2 is taken
// throughout.
TEST(ProgramAccounts, AProgramALaterPatMovesIsAccountedOnThePidItIsListedOn)
{
    const std::string missing = "PAT.ProgramMissing|PAT 0x0001 (ver1) has PMT map (0x1003) for program 1 but PMT was "
                                "not sent (a PMT of it was taken on 0x1001 earlier)| p1 i0 k0";
    const std::string notRead = "PAT.ProgramsNotRead|PAT 0x0001 (ver1) lists 1 program no PMT of which was read before "
                                "the scan was stopped: program 1 (a PMT of it was taken on 0x1001 earlier)";
    const std::string note = "Components from its PMT on 0x1001; the PAT now lists the program on 0x1003";
    struct Case {
        const char* name;
        bool onlyBeforeThePat;
        bool sentThere;
        Ending ending;
        std::string account;  // the start of the one row of the accounts; empty: none
    };
    const Case cases[] = {
        {"read to the end", false, false, {}, missing},
        {"read to the end, the PMT only before the first PAT", true, false, {}, missing},
        {"read to the end, the PMT sent on the new PID", false, true, {}, ""},
        {"stopped as the moving PAT version reaches the tables", false, false, {"PAT", 2}, notRead},
        {"stopped at the 16th PAT packet routed", false, false, {nullptr, 0, 0x0000, 16}, notRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        const std::string input = writeMovedProgram(road.folder() + "/moved.ts", c.onlyBeforeThePat, c.sentThere);
        ASSERT_TRUE(scanEnded(road, input, c.ending));
        const std::vector<std::string> rows = accountRows(road);
        if (c.account.empty()) {
            EXPECT_EQ(rows, std::vector<std::string>{});
        } else {
            ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(rows);
            EXPECT_EQ(rows[0].rfind(c.account, 0), 0u) << rows[0];
        }
        // The first row of program 1 in the program list, its audio from the PMT taken.
        const std::vector<std::string> program1 = rowsOf(road, "PROGLIST", "1|0x0111|");
        ASSERT_EQ(program1.size(), 1u);
        EXPECT_EQ(program1[0].find(note) != std::string::npos, !c.sentThere) << program1[0];
        const std::vector<std::string> newPid = rowsOf(road, "PIDLIST", "0x1003|");
        ASSERT_EQ(newPid.size(), 1u);
        EXPECT_EQ(newPid[0].find("|Program 1 PMT|0.0|") != std::string::npos, !c.sentThere) << newPid[0];
        for (const std::string& row : rowsOf(road, "PROGLIST", "|0x0121|"))
            EXPECT_EQ(row.find("PAT now lists"), std::string::npos) << row;
    }
}

// A PAT of programs 1 to 100 (program n on PMT PID 0x0100 + n) that lists program 50 again on
// 0x0200, every 100 ms for 1 s at a packet a millisecond, of which only program 1's PMT is sent:
// program 50 is one program, accounted once (on the PID of its first entry), read to the end or
// stopped.
TEST(ProgramAccounts, AProgramListedTwiceIsAccountedOnce)
{
    std::vector<PatEntry> entries;
    for (uint16_t n = 1; n <= 100; ++n)
        entries.push_back({n, uint16_t(0x0100 + n)});
    entries.push_back({50, 0x0200});
    const Bytes pat = test::pat(1, entries);
    const Bytes pmt1 = test::pmt(1, 0x0100, {}, {{0x02, 0x0300}});
    TsBuilder ts;
    for (int i = 0; i < 1000; ++i) {
        const int slot = i % 100;
        if (slot == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 27000);
        else if (slot == 1)
            ts.section(0x0000, pat);
        else if (slot == 4)
            ts.section(0x0101, pmt1);
        else
            ts.nullPackets(1);
    }
    TempFolder folder;
    const std::string input = ts.writeFile(folder.path() + "/listed-twice.ts");

    // Read to the end: a row for each of programs 2 to 100, program 50's on 0x0132.
    {
        WholeRoad road;
        ASSERT_TRUE(scanEnded(road, input, {}));
        const std::vector<std::string> rows = accountRows(road);
        EXPECT_EQ(rows.size(), 99u);
        EXPECT_EQ(rowsOf(road, "VIOLATIONS", "for program 50 "),
                  std::vector<std::string>{"PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x0132) for program 50 "
                                           "but PMT was not sent| p1 i0 k0"});
    }
    // Stopped as program 1's PMT reaches the tables: the other 99 in one row.
    {
        WholeRoad road;
        ASSERT_TRUE(scanEnded(road, input, {"PMT", 1}));
        const std::vector<std::string> rows = accountRows(road);
        ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(rows);
        EXPECT_EQ(rows[0].rfind("PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 99 programs no PMT of which was read "
                                "before the scan was stopped: programs 2, 3, 4, 5, 6, 7, 8, 9 and 91 more",
                                0),
                  0u)
            << rows[0];
    }
}

// 3 s at a packet a millisecond: every 100 ms a PCR on 0x0100, the PAT and program 2's PMT on
// 0x1002 (a video stream on 0x0121); program 1's audio on 0x0111 all through. PAT version 0 lists
// program 1 on 0x1001, where its PMT comes until 1 s; from 1 s version 1 moves it to 0x1003, or
// leaves it out; from 2 s version 2 lists it on 0x1001 again, where its PMT (unchanged) comes again
// with `sentAgain`.
std::string writeProgramBack(const std::string& path, bool leftOut, bool sentAgain)
{
    SectionHeader v1;
    v1.version = 1;
    SectionHeader v2;
    v2.version = 2;
    const Bytes pats[] = {test::pat(1, {{1, 0x1001}, {2, 0x1002}}),
                          leftOut ? test::pat(1, {{2, 0x1002}}, v1) : test::pat(1, {{1, 0x1003}, {2, 0x1002}}, v1),
                          test::pat(1, {{1, 0x1001}, {2, 0x1002}}, v2)};
    const Bytes pmt1 = test::pmt(1, 0x0100, {}, {{0x04, 0x0111}});
    const Bytes pmt2 = test::pmt(2, 0x0100, {}, {{0x02, 0x0121}});
    TsBuilder ts;
    for (int i = 0; i < 3000; ++i) {
        const int slot = i % 100;
        const int phase = i / 1000;
        if (slot == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 27000);
        else if (slot == 1)
            ts.section(0x0000, pats[phase]);
        else if (slot == 2 && (phase == 0 || (phase == 2 && sentAgain)))
            ts.section(0x1001, pmt1);
        else if (slot == 3)
            ts.section(0x1002, pmt2);
        else if (slot % 10 == 5)
            ts.pes(0x0111, pesOfLength(0xC0, 150));
        else if (slot % 10 == 7)
            ts.pes(0x0121, pesOfLength(0xE0, 150));
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(path);
}

// A program's account is of its PMT in the present listing: moved away and back, or left out and
// listed again, with no PMT after it was listed again, it is missing, though a PMT of it came on
// the same PID before it left (the row says so, and the program list says whose components it
// shows); its PMT sent again, unchanged, after it came back is its PMT, and nothing is said. The
// section list holds program 1's PMT once either way, and a program moved away and back has its
// PMT judged once.
TEST(ProgramAccounts, AProgramListedAgainIsAccountedOnItsPmtSinceThen)
{
    const std::string missing = "PAT.ProgramMissing|PAT 0x0001 (ver2) has PMT map (0x1001) for program 1 but PMT was "
                                "not sent (a PMT of it was taken on 0x1001 earlier)| p1 i0 k0";
    const std::string note = "Components from its PMT on 0x1001 before the PAT listed the program there again";
    struct Case {
        const char* name;
        bool leftOut;
        bool sentAgain;
    };
    const Case cases[] = {
        {"moved away and back", false, false},
        {"moved away and back, its PMT sent again", false, true},
        {"left out and listed again", true, false},
        {"left out and listed again, its PMT sent again", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        const std::string input = writeProgramBack(road.folder() + "/back.ts", c.leftOut, c.sentAgain);
        ASSERT_TRUE(scanEnded(road, input, {}));
        EXPECT_EQ(accountRows(road), c.sentAgain ? std::vector<std::string>{} : std::vector<std::string>{missing});
        const std::vector<std::string> program1 = rowsOf(road, "PROGLIST", "1|0x0111|");
        ASSERT_EQ(program1.size(), 1u);
        EXPECT_EQ(program1[0].find(note) != std::string::npos, !c.sentAgain) << program1[0];
        EXPECT_EQ(rowsOf(road, "SECTIONLIST", "PMT (0x02) Program 1|").size(), 1u)
            << ::testing::PrintToString(rowsOf(road, "SECTIONLIST", "PMT (0x02)"));
        // A move is no new table: the PMT's finding is made once.
        if (!c.leftOut) {
            EXPECT_EQ(rowsOf(road, "VIOLATIONS", "PMT.DescriptorOmitted|PMT program 1 ").size(), 1u);
        }
    }
}

// The number of <PMT> tables of each program in an SI tree document, by program_number.
std::map<int, int> pmtsInTree(const std::string& document)
{
    std::map<int, int> pmts;
    const std::string open = "<PMT";
    for (size_t at = document.find(open); at != std::string::npos; at = document.find(open, at + 1)) {
        const char next = at + open.size() < document.size() ? document[at + open.size()] : '\0';
        if (next != '>' && next != ' ')
            continue;
        const size_t end = document.find("</PMT>", at);
        const size_t number = document.find("<ProgramNumber>", at);
        if (number == std::string::npos || number > end)
            continue;
        ++pmts[std::atoi(document.c_str() + number + std::strlen("<ProgramNumber>"))];
    }
    return pmts;
}

// 20 programs moved over 5 PAT versions, a second each at a packet a millisecond: version v lists
// program n on 0x1000 + 0x20 v + n, and every 100 ms after the PAT each program's PMT comes on the
// PID listed, unchanged (version 0, a video stream on 0x0200 + n), but program 7's, whose version
// 1 (its stream on 0x0300) comes from the PAT's version 3 on. Every PMT is its program's table,
// whichever PID carried it: the SI tree holds each program's PMT once per content (program 7's
// twice), the section list a row for each, the PMT rules judge each once, each move is a PID
// change of the PAT, and every program is accounted as taken.
TEST(ProgramAccounts, ProgramsMovedOverPatVersionsHoldOnePmtPerContent)
{
    constexpr int kPrograms = 20;
    constexpr int kVersions = 5;
    const auto pmtPid = [](int version, int program) { return uint16_t(0x1000 + 0x20 * version + program); };
    std::vector<Bytes> pats;
    for (int v = 0; v < kVersions; ++v) {
        std::vector<PatEntry> entries;
        for (int n = 1; n <= kPrograms; ++n)
            entries.push_back({uint16_t(n), pmtPid(v, n)});
        SectionHeader header;
        header.version = uint8_t(v);
        pats.push_back(test::pat(1, entries, header));
    }
    SectionHeader newVersion;
    newVersion.version = 1;
    TsBuilder ts;
    for (int i = 0; i < kVersions * 1000; ++i) {
        const int slot = i % 100;
        const int version = i / 1000;
        if (slot == 0) {
            ts.pcrPacket(0x0100, uint64_t(i) * 27000);
        } else if (slot == 1) {
            ts.section(0x0000, pats[size_t(version)]);
        } else if (slot >= 2 && slot < 2 + kPrograms) {
            const int n = slot - 1;
            const bool changed = n == 7 && version >= 3;
            ts.section(pmtPid(version, n), changed ? test::pmt(uint16_t(n), 0x0100, {}, {{0x02, 0x0307}}, newVersion)
                                                   : test::pmt(uint16_t(n), 0x0100, {}, {{0x02, uint16_t(0x0200 + n)}}));
        } else {
            ts.nullPackets(1);
        }
    }
    WholeRoad road;
    const std::string input = ts.writeFile(road.folder() + "/moves.ts");
    ASSERT_EQ(road.scan(input), 1);
    const FolderBytes outputs = road.outputs();
    const auto tree = outputs.find("si/moves.ts.xml");
    ASSERT_NE(tree, outputs.end());
    std::map<int, int> expected;
    for (int n = 1; n <= kPrograms; ++n)
        expected[n] = n == 7 ? 2 : 1;
    EXPECT_EQ(pmtsInTree(tree->second), expected);
    for (int n = 1; n <= kPrograms; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(rowsOf(road, "SECTIONLIST", "PMT (0x02) Program " + std::to_string(n) + "|").size(),
                  size_t(expected[n]));
    }
    EXPECT_EQ(rowsOf(road, "DYNAMICCHANGES", "PAT.PidChange|").size(), size_t(kPrograms * (kVersions - 1)));
    EXPECT_EQ(accountRows(road), std::vector<std::string>{});
    for (const std::string& row : rowsOf(road, "PROGLIST", "Components from"))
        ADD_FAILURE() << row;
}

// 6 s at a packet a millisecond: every 100 ms a PCR on 0x0100, the PAT and program 2's PMT on
// 0x1002 (a video stream on 0x0121); program 1's audio on 0x0111 all through. Program 1 is listed
// on 0x1001, its PMT there until 1 s; the PAT's version 1 moves it to 0x1003 at 1 s, where its
// PMT comes until 2 s (the same PMT, or with `newVersionThere` its version 1); version 2 moves it
// to 0x1004 at 2 s, where none ever comes.
std::string writeMovedTwice(const std::string& path, bool newVersionThere)
{
    SectionHeader v1;
    v1.version = 1;
    SectionHeader v2;
    v2.version = 2;
    const Bytes pats[] = {test::pat(1, {{1, 0x1001}, {2, 0x1002}}), test::pat(1, {{1, 0x1003}, {2, 0x1002}}, v1),
                          test::pat(1, {{1, 0x1004}, {2, 0x1002}}, v2)};
    const uint16_t pmtPids[] = {0x1001, 0x1003};
    const Bytes pmt1s[] = {test::pmt(1, 0x0100, {}, {{0x04, 0x0111}}),
                           test::pmt(1, 0x0100, {}, {{0x04, 0x0111}}, newVersionThere ? v1 : SectionHeader{})};
    const Bytes pmt2 = test::pmt(2, 0x0100, {}, {{0x02, 0x0121}});
    TsBuilder ts;
    for (int i = 0; i < 6000; ++i) {
        const int slot = i % 100;
        const int phase = std::min(i / 1000, 2);
        if (slot == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 27000);
        else if (slot == 1)
            ts.section(0x0000, pats[phase]);
        else if (slot == 2 && phase < 2)
            ts.section(pmtPids[phase], pmt1s[phase]);
        else if (slot == 3)
            ts.section(0x1002, pmt2);
        else if (slot % 10 == 5)
            ts.pes(0x0111, pesOfLength(0xC0, 150));
        else if (slot % 10 == 7)
            ts.pes(0x0121, pesOfLength(0xE0, 150));
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(path);
}

// A stopped scan holds what the part read carried, however far the taking of tables had come when
// the Stop came: every Stop after program 1 moved to 0x1004 gives the same picture of it. Its PMT
// read on 0x1001 and 0x1003, PIDs a PAT version listed it on, is in the tables: the program list
// shows its audio, saying where that PMT was taken (0x1001, where it came first, when 0x1003
// carried the same PMT; 0x1003 when a new version came there), the PID list knows its audio PID,
// and its account names the PMT taken; no PMT of it was read on 0x1004.
TEST(ProgramAccounts, EveryStopAfterAMoveGivesTheSamePictureOfTheProgram)
{
    struct Stop {
        const char* name;
        Ending ending;
    };
    const Stop stops[] = {
        {"as the version moving it to 0x1004 reaches the tables", {"PAT", 3}},
        {"at the 25th PAT packet", {nullptr, 0, 0x0000, 25}},
        {"at the 35th PAT packet", {nullptr, 0, 0x0000, 35}},
        {"at the 45th PAT packet", {nullptr, 0, 0x0000, 45}},
        {"at the 58th PAT packet", {nullptr, 0, 0x0000, 58}},
    };
    TempFolder inputs;
    for (const bool newVersionThere : {false, true}) {
        SCOPED_TRACE(newVersionThere ? "a new version on 0x1003" : "the same PMT on 0x1003");
        const std::string input = writeMovedTwice(inputs.path() + "/moved-twice.ts", newVersionThere);
        const std::string takenOn = newVersionThere ? "0x1003" : "0x1001";
        const std::vector<std::string> expected = {
            "PAT.ProgramsNotRead|PAT 0x0001 (ver2) lists 1 program no PMT of which was read before the scan was "
            "stopped: program 1 (a PMT of it was taken on " + takenOn + " earlier)",
            "1|0x0111|Program 1 MPEG-2 Audio Stream|-|Components from its PMT on " + takenOn +
                "; the PAT now lists the program on 0x1004| p0 i0 k0",
            "0x0111|Program 1 MPEG-2 Audio Stream|",
        };
        for (const Stop& stop : stops) {
            SCOPED_TRACE(stop.name);
            WholeRoad road;
            ASSERT_TRUE(scanEnded(road, input, stop.ending));
            const std::vector<std::string> accounts = accountRows(road);
            ASSERT_EQ(accounts.size(), 1u) << ::testing::PrintToString(accounts);
            const std::vector<std::string> program1 = rowsOf(road, "PROGLIST", "1|0x0111|");
            const std::vector<std::string> audio = rowsOf(road, "PIDLIST", "0x0111|");
            ASSERT_EQ(program1.size(), 1u);
            ASSERT_EQ(audio.size(), 1u);
            const std::vector<std::string> picture = {accounts[0].substr(0, expected[0].size()), program1[0],
                                                      audio[0].substr(0, expected[2].size())};
            EXPECT_EQ(picture, expected);
        }
    }
}

}  // namespace
}  // namespace orv::test::programaccounts
