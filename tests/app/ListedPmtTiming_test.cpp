// The PMT of every program the PAT lists, timed and followed through a whole scan whatever the
// number of programs: the repetition monitor times each listed PMT PID from its sections, not from
// the filters the SI side happens to keep open, and each program's new PMT versions are seen while
// the demultiplexer has filter ids to spare.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/DuePackets.h"
#include "app/WholeRoad.h"
#include "orvane/PcrRowKey.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::listed_pmts {
namespace {

using Strings = std::vector<std::string>;

constexpr uint16_t kPcrPid = 0x0100;
constexpr uint16_t kFirstPmtPid = 0x1001;
constexpr uint64_t kPmtEveryMs = 100;

uint16_t pmtPidOf(int program) { return uint16_t(kFirstPmtPid + program - 1); }

// A multiplex of `programs` programs (PMT PIDs 0x1001 on, each PMT naming PCR PID 0x0100 and one
// video component), lengthMs long with a packet every packetUs microseconds (a divisor of 40 ms):
// a PCR on 0x0100 every 40 ms (or as soon after as a section leaves room); every 100 ms the PAT, then each program's PMT in program order, in
// the first free packets; null packets elsewhere.
struct ListedPmtStream {
    int programs = 0;
    uint64_t lengthMs = 3000;
    uint64_t packetUs = 500;
    // A program whose PMT is not sent after fromMs until (not including) untilMs.
    std::optional<int> pausedProgram;
    uint64_t pauseFromMs = 0;
    uint64_t pauseUntilMs = 0;
    // Programs whose PMT becomes version 1 at 2 s, adding an audio component.
    std::vector<int> audioAdded;
    // Programs the PAT lists whose PMT is never sent.
    std::vector<int> silent;

    std::string write(const std::string& path) const
    {
        std::vector<PatEntry> entries;
        for (int program = 1; program <= programs; ++program)
            entries.push_back({uint16_t(program), pmtPidOf(program)});
        const std::vector<Bytes> pat = patSections(1, entries);
        const uint64_t packetsPerPcr = 40000 / packetUs;
        TsBuilder ts;
        std::deque<std::pair<uint16_t, Bytes>> due;
        uint64_t nextRoundMs = 0;
        uint64_t nextPcr = 0;
        while (ts.packetCount() * packetUs < lengthMs * 1000) {
            const uint64_t packet = ts.packetCount();
            const uint64_t nowUs = packet * packetUs;
            if (nextRoundMs * 1000 <= nowUs) {
                for (const Bytes& section : pat)
                    due.emplace_back(0x0000, section);
                for (int program = 1; program <= programs; ++program)
                    if (sent(program, nextRoundMs))
                        due.emplace_back(pmtPidOf(program), pmtOf(program, nextRoundMs));
                nextRoundMs += kPmtEveryMs;
            }
            if (packet >= nextPcr) {
                ts.pcrPacket(kPcrPid, nowUs * 27);
                nextPcr += packetsPerPcr;
            } else if (!due.empty()) {
                ts.section(due.front().first, due.front().second);
                due.pop_front();
            } else {
                ts.nullPackets(1);
            }
        }
        return ts.writeFile(path);
    }

private:
    bool sent(int program, uint64_t ms) const
    {
        if (std::find(silent.begin(), silent.end(), program) != silent.end())
            return false;
        return !(pausedProgram == program && ms > pauseFromMs && ms < pauseUntilMs);
    }
    Bytes pmtOf(int program, uint64_t ms) const
    {
        std::vector<PmtStream> components = {{0x02, uint16_t(0x0200 + program)}};
        SectionHeader header;
        if (ms >= 2000 && std::find(audioAdded.begin(), audioAdded.end(), program) != audioAdded.end()) {
            header.version = 1;
            components.push_back({0x04, uint16_t(0x0A00 + program)});
        }
        return pmt(uint16_t(program), kPcrPid, {}, components, header);
    }
};

struct ScannedLists {
    ListLines lists;
    const Strings& operator[](const std::string& list) const
    {
        static const Strings none;
        const auto found = lists.find(list);
        return found != lists.end() ? found->second : none;
    }
};

ScannedLists scan(const ListedPmtStream& stream, EngineOptions options = {})
{
    WholeRoad road({}, std::move(options));
    const std::string path = stream.write(road.folder() + "/programs.ts");
    EXPECT_EQ(road.scan(path), 1);
    return {road.lists()};
}

bool contains(const Strings& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Strings startingWith(const Strings& lines, const std::string& prefix)
{
    Strings found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// The cells of a row line ("a|b|c| p0 i0 k0").
Strings cellsOf(const std::string& line)
{
    Strings cells;
    size_t from = 0;
    for (size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', from)) {
        cells.push_back(line.substr(from, bar - from));
        from = bar + 1;
    }
    return cells;
}

// 3 s of a multiplex of P programs, every PMT every 100 ms: every listed PMT is timed from its
// sections (30, 100 ms apart), whatever the number of programs, and read without a section filter:
// no row says a PMT PID was not watched; the PID list shows each PMT PID at its rate (30 packets of
// 188 bytes in 3 s: 15.0 kbit/s).
TEST(ListedPmtTiming, EveryListedPmtIsTimedWhateverTheNumberOfPrograms)
{
    struct Case {
        int programs;
        uint64_t packetUs;  // room for the PAT and every PMT in 100 ms
    };
    for (const Case& c : {Case{64, 500}, Case{65, 500}, Case{100, 500}, Case{1100, 50}}) {
        SCOPED_TRACE(c.programs);
        ListedPmtStream stream;
        stream.programs = c.programs;
        stream.packetUs = c.packetUs;
        const ScannedLists lists = scan(stream);
        EXPECT_TRUE(contains(lists["STREAMSTATS"], "PMT_error: 0| p0 i0 k0"));
        const Strings pmtRows = startingWith(lists["REPETITION"], "PMT (0x02) Program ");
        // The list's room: the PAT and 1,023 PMTs; the rest counted in one row.
        ASSERT_EQ(pmtRows.size(), size_t(std::min(c.programs, 1023)));
        // Each PMT 30 times, without a CRC error, none more than a packet off its 100 ms, no
        // comment, not red.
        for (const std::string& row : pmtRows) {
            const Strings cells = cellsOf(row);
            ASSERT_EQ(cells.size(), 7u) << row;
            EXPECT_EQ(cells[2] + "|" + cells[3] + "|" + cells[6], "30|0|") << row;
            for (const std::string& interval : {cells[4], cells[5]}) {
                EXPECT_TRUE(interval == "99ms" || interval == "100ms" || interval == "101ms") << row;
            }
            EXPECT_EQ(row.substr(row.size() - 9), " p0 i0 k0") << row;
        }
        if (c.programs > 1023) {
            EXPECT_TRUE(contains(lists["REPETITION"], "and " + std::to_string(c.programs - 1023) +
                                                          " more tables, not listed|-|-|-|-|-|| p0 i0 k0"));
        }
        for (int program = 1; program <= c.programs; ++program) {
            char pid[8];
            std::snprintf(pid, sizeof pid, "0x%04X", pmtPidOf(program));
            EXPECT_EQ(startingWith(lists["PIDLIST"], std::string(pid) + "|Program " + std::to_string(program) +
                                                         " PMT|15.0|"),
                      Strings{std::string(pid) + "|Program " + std::to_string(program) + " PMT|15.0||| p0 i0 k0"});
        }
        for (const std::string& row : lists["VIOLATIONS"])
            EXPECT_EQ(row.find("NotWatched"), std::string::npos) << row;
    }
}

// The 100-program multiplex in which the PMT of the 100th program pauses for 800 ms (sent at 1.0 s,
// then at 1.8 s): that gap is found, one PMT error, and nothing else.
TEST(ListedPmtTiming, AGapOfTheLastProgramsPmtIsFoundAndNothingElse)
{
    ListedPmtStream stream;
    stream.programs = 100;
    stream.pausedProgram = 100;
    stream.pauseFromMs = 1000;
    stream.pauseUntilMs = 1800;
    const ScannedLists lists = scan(stream);
    EXPECT_TRUE(contains(lists["STREAMSTATS"], "PMT_error: 1 times PMT sections did not occur within 0.5s| p1 i0 k0"));
    for (const std::string& row : lists["REPETITION"]) {
        if (row.rfind("PMT (0x02) Program 100|", 0) == 0) {
            EXPECT_EQ(row, "PMT (0x02) Program 100|0x1064|23|0|131ms|800ms|1 times > 500ms| p1 i0 k0");
        } else {
            EXPECT_NE(row.find("|| p0 i0 k0"), std::string::npos) << row;
        }
    }
}

// Where the repetition monitor has room to time fewer PMTs than the PAT lists (here its bound is
// lowered to 4 items, for 10 programs), the health check's PMT_error counts the repetitions of the
// PMTs it timed, and its line and finding say so; the repetition list counts the others as not
// timed. Program 1's PMT pauses for 800 ms, or none does.
TEST(ListedPmtTiming, ThePmtErrorOfTheHealthCheckSaysItCountsThePmtsTimed)
{
    const std::string timed = " of the PMTs timed (at most 4 PMTs and tables are timed)";
    struct Case {
        const char* name;
        std::optional<int> paused;
        std::string line;
        Strings findings;
        std::string siLine;
    };
    const std::string tablesTimed = " of the tables timed (at most 4 PMTs and tables are timed)";
    const Case cases[] = {
        {"program 1 pauses", 1, "PMT_error: 1 times PMT sections did not occur within 0.5s" + timed + "| p1 i0 k0",
         {"PMT.Error|1 times PMT sections did not occur within 0.5s" + timed + "| p1 i0 k0"},
         "SI_repetition_error: 1 times Repetition rate of SI tables outside of DVB specified limits" + tablesTimed +
             "| p1 i0 k0"},
        {"none pauses", {}, "PMT_error: 0" + timed + "| p0 i0 k0", {}, "SI_repetition_error: 0" + tablesTimed + "| p0 i0 k0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListedPmtStream stream;
        stream.programs = 10;
        stream.pausedProgram = c.paused;
        stream.pauseFromMs = 1000;
        stream.pauseUntilMs = 1800;
        EngineOptions options;
        options.repetitionBounds = RepetitionBounds{4, 4};
        const ScannedLists lists = scan(stream, options);
        EXPECT_EQ(startingWith(lists["STREAMSTATS"], "PMT_error"), Strings{c.line});
        EXPECT_EQ(startingWith(lists["VIOLATIONS"], "PMT.Error"), c.findings);
        // The count of every table's repetitions is one of the tables timed too.
        EXPECT_EQ(startingWith(lists["STREAMSTATS"], "SI_repetition_error"), Strings{c.siLine});
        EXPECT_EQ(startingWith(lists["REPETITION"], "PMT (0x02) Program ").size(), 4u);
        EXPECT_TRUE(contains(lists["REPETITION"], "and 6 more tables, not timed|-|-|-|-|-|at most 4 PMTs and tables of "
                                                  "the PIDs from 0x0020 are timed| p0 i0 k0"))
            << ::testing::PrintToString(lists["REPETITION"]);
    }
}

// The PMTs of programs 1 to 10 sent once before the first whole PAT on PIDs no PAT lists
// (0x1101 on) and on the PIDs the PAT then lists (0x1001 on), the listed ones last or first, the
// PAT from 100 ms every 100 ms, no PMT after it; the repetition monitor has room for 4 items and
// keeps 2 PMTs without room for the PAT to judge. Every listed PMT came: the ones the monitor did
// not time, past what it keeps too, are counted as not timed (never called not sent), and the
// health check's PMT_error says it counts the PMTs timed.
TEST(ListedPmtTiming, PmtsBeforeTheFirstPatPastWhatTheMonitorKeepsAreCountedAsNotTimed)
{
    const std::string timed = " of the PMTs timed (at most 4 PMTs and tables are timed)";
    struct Case {
        const char* name;
        bool listedFirst;
        size_t rows;  // PMT rows of the repetition list
        std::string notTimed;
        std::string line;  // PMT_error
    };
    const Case cases[] = {
        {"the listed PIDs' PMTs last", false, 0, "and 10 more tables, not timed", "PMT_error: 0" + timed + "| p0 i0 k0"},
        {"the listed PIDs' PMTs first", true, 4, "and 6 more tables, not timed",
         "PMT_error: 4 times PMT sections did not occur within 0.5s" + timed + "| p1 i0 k0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DuePacket> plan;
        std::vector<PatEntry> entries;
        for (const bool listed : {c.listedFirst, !c.listedFirst})
            for (uint16_t program = 1; program <= 10; ++program) {
                const uint16_t pid = listed ? pmtPidOf(program) : uint16_t(0x1100 + program);
                for (const DuePacket& packet : packetsOf(pid, pmt(program, kPcrPid, {}, {{0x02, uint16_t(0x0200 + program)}})))
                    plan.push_back(packet);
            }
        for (uint16_t program = 1; program <= 10; ++program)
            entries.push_back({program, pmtPidOf(program)});
        for (uint64_t ms = 100; ms < 1200; ms += 100)
            spread(plan, ms, 0x0000, pat(1, entries), 0);
        EngineOptions options;
        options.repetitionBounds = RepetitionBounds{4, 2};
        WholeRoad road({}, options);
        ASSERT_EQ(road.scan(writeDuePackets(road.folder() + "/early.ts", 1200, plan, kPcrPid, 100)), 1);
        const ScannedLists lists{road.lists()};
        EXPECT_EQ(startingWith(lists["REPETITION"], "PMT (0x02) Program ").size(), c.rows);
        EXPECT_EQ(rowsWith(lists["REPETITION"], "not timed"),
                  Strings{c.notTimed + "|-|-|-|-|-|at most 4 PMTs and tables of the PIDs from 0x0020 are timed| p0 i0 k0"});
        EXPECT_EQ(startingWith(lists["STREAMSTATS"], "PMT_error"), Strings{c.line});
        EXPECT_EQ(rowsWith(lists["VIOLATIONS"], "PAT.Program"), Strings{});
    }
}

// The 100-program multiplex whose programs 10 and 100 add an audio component to their PMT (version
// 1) at 2 s: both changes are found, the new sections listed, and both components in the program
// list.
TEST(ListedPmtTiming, ANewPmtVersionOfAnyProgramIsFound)
{
    ListedPmtStream stream;
    stream.programs = 100;
    stream.audioAdded = {10, 100};
    const ScannedLists lists = scan(stream);
    EXPECT_EQ(lists["DYNAMICCHANGES"],
              (Strings{"PMT.VersionChange|PMT program 10 update to version 1| p0 i0 k0",
                       "PMT.ComponentsAddition|PMT program 10 (ver1) 2nd Loop adds 1 components| p0 i0 k0",
                       "PMT.AudioComponents|PMT program 10 (ver1) 2nd Loop adds 1 audio components| p0 i0 k0",
                       "PMT.VersionChange|PMT program 100 update to version 1| p0 i0 k0",
                       "PMT.ComponentsAddition|PMT program 100 (ver1) 2nd Loop adds 1 components| p0 i0 k0",
                       "PMT.AudioComponents|PMT program 100 (ver1) 2nd Loop adds 1 audio components| p0 i0 k0"}));
    EXPECT_TRUE(contains(lists["SECTIONLIST"], "PMT (0x02) Program 10|0x100A|0x000A/0 of 0|1|Version Change| p0 i0 k0"));
    EXPECT_TRUE(contains(lists["SECTIONLIST"], "PMT (0x02) Program 100|0x1064|0x0064/0 of 0|1|Version Change| p0 i0 k0"));
    EXPECT_TRUE(contains(lists["PROGLIST"], "|0x0A0A|Program 10 MPEG-2 Audio Stream|-|PID not transmitted| p1 i0 k0"));
    EXPECT_TRUE(contains(lists["PROGLIST"], "|0x0A64|Program 100 MPEG-2 Audio Stream|-|PID not transmitted| p1 i0 k0"));
}

// Past the filter ids the demultiplexer has (300 and 1,100 programs), a new PMT version of any
// program is still found: every listed PMT PID is read all through the input.
TEST(ListedPmtTiming, ANewPmtVersionIsFoundWhateverTheNumberOfPrograms)
{
    struct Case {
        int programs;
        uint64_t packetUs;
    };
    for (const Case& c : {Case{300, 250}, Case{1100, 50}}) {
        SCOPED_TRACE(c.programs);
        ListedPmtStream stream;
        stream.programs = c.programs;
        stream.packetUs = c.packetUs;
        stream.audioAdded = {5};
        const ScannedLists lists = scan(stream);
        EXPECT_EQ(lists["DYNAMICCHANGES"],
                  (Strings{"PMT.VersionChange|PMT program 5 update to version 1| p0 i0 k0",
                           "PMT.ComponentsAddition|PMT program 5 (ver1) 2nd Loop adds 1 components| p0 i0 k0",
                           "PMT.AudioComponents|PMT program 5 (ver1) 2nd Loop adds 1 audio components| p0 i0 k0"}));
        EXPECT_TRUE(contains(lists["PROGLIST"], "|0x0A05|Program 5 MPEG-2 Audio Stream|-|PID not transmitted| p1 i0 k0"));
    }
}

// Ten listed programs that never send their PMT, among 60 or 1,100: each is missing, once, and each
// counts one PMT error (its PID went without a PMT for all the 3 s after the PAT listed it); the
// others are timed as ever.
TEST(ListedPmtTiming, AListedProgramWhosePmtNeverComesIsMissingWhateverTheNumberOfPrograms)
{
    struct Case {
        int programs;
        uint64_t packetUs;
        std::vector<int> silent;
    };
    const Case cases[] = {
        {60, 500, {3, 10, 20, 30, 40, 50, 55, 58, 59, 60}},
        {1100, 50, {5, 100, 300, 500, 700, 900, 1000, 1050, 1099, 1100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programs);
        ListedPmtStream stream;
        stream.programs = c.programs;
        stream.packetUs = c.packetUs;
        stream.silent = c.silent;
        const ScannedLists lists = scan(stream);
        Strings missing;
        for (const int program : c.silent) {
            char row[160];
            std::snprintf(row, sizeof row,
                          "PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x%04X) for program %d but PMT was not "
                          "sent| p1 i0 k0",
                          pmtPidOf(program), program);
            missing.push_back(row);
        }
        EXPECT_EQ(startingWith(lists["VIOLATIONS"], "PAT.Program"), missing);
        EXPECT_TRUE(
            contains(lists["STREAMSTATS"], "PMT_error: 10 times PMT sections did not occur within 0.5s| p1 i0 k0"))
            << ::testing::PrintToString(startingWith(lists["STREAMSTATS"], "PMT_error"));
        EXPECT_EQ(startingWith(lists["REPETITION"], "PMT (0x02) Program ").size(),
                  size_t(std::min(c.programs, 1023)) - (c.programs > 1023 ? 0 : c.silent.size()));
    }
}

// A PID carries another table (here the SDT actual, every 1.5 s from 1 ms, its three packets 40 ms
// apart) when a PAT version lists a program's PMT there (the first PAT, at 20 ms, or a new version at
// 3.02 s), or leaves it out (at 3.02 s), while a section of that table is under way: the section is
// timed once, as every other, so the SDT is on time.
TEST(ListedPmtTiming, ASectionUnderWayWhenItsPidBecomesOrStopsBeingAListedPmtPidIsTimedOnce)
{
    struct Case {
        const char* name;
        bool listedBefore;
        bool listedAfter;
    };
    const Case cases[] = {
        {"a program's PMT listed there from 3.02 s", false, true},
        {"a program's PMT listed there from the first PAT until 3.02 s", true, false},
    };
    std::vector<SdtService> services;
    for (uint16_t service = 1; service <= 8; ++service)
        services.push_back({service, false, false, 4, false, serviceDescriptor(1, "provider", std::string(40, 'x'))});
    const Bytes sdtActual = sdt(true, 1, 1, services);
    ASSERT_EQ((sdtActual.size() + 1 + 183) / 184, 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionHeader second;
        second.version = 1;
        const Bytes one = pat(1, {{1, 0x1000}});
        const Bytes both = pat(1, {{1, 0x1000}, {2, 0x0011}}, c.listedBefore ? SectionHeader{} : second);
        const Bytes before = c.listedBefore ? both : one;
        const Bytes after = c.listedAfter ? both : pat(1, {{1, 0x1000}}, second);
        std::vector<DuePacket> plan;
        for (uint64_t ms = 0; ms < 10000; ms += 100) {
            const bool listed = ms < 3000 ? c.listedBefore : c.listedAfter;
            spread(plan, ms + 20, 0x0000, ms < 3000 ? before : after, 0);
            spread(plan, ms, 0x1000, pmt(1, kPcrPid, {}, {{0x02, 0x0101}}), 0);
            if (listed)
                spread(plan, ms, 0x0011, pmt(2, kPcrPid, {}, {{0x02, 0x0102}}), 0);
            if (ms % 1500 == 0)
                spread(plan, ms + 1, 0x0011, sdtActual, 40);
        }
        WholeRoad road;
        ASSERT_EQ(road.scan(writeDuePackets(road.folder() + "/shared.ts", 10000, plan, kPcrPid)), 1);
        const ScannedLists lists{road.lists()};
        EXPECT_TRUE(contains(lists["REPETITION"], "SDT (0x42)|0x0011|7|0|1.50s|1.50s|| p0 i0 k0"))
            << ::testing::PrintToString(lists["REPETITION"]);
        EXPECT_TRUE(contains(lists["STREAMSTATS"], "SDT_actual_error: 0| p0 i0 k0"));
    }
}

// A PMT of three packets, 40 ms apart, every 300 ms from 10 ms for 5 s; the first PAT comes at
// 350 ms, while the PMT section begun at 310 ms is under way: that section is timed, as every other,
// so the PMT repeats every 300 ms and its first section, from before the PAT, is no 600 ms gap.
TEST(ListedPmtTiming, APmtSectionUnderWayWhenTheFirstPatComesIsTimed)
{
    std::vector<PmtStream> components;
    for (uint16_t i = 0; i < 80; ++i)
        components.push_back({0x06, uint16_t(0x0200 + i)});
    const Bytes program1 = pmt(1, kPcrPid, {}, components);
    ASSERT_EQ((program1.size() + 1 + 183) / 184, 3u);
    std::vector<DuePacket> plan;
    for (uint64_t ms = 350; ms < 5000; ms += 100)
        spread(plan, ms, 0x0000, pat(1, {{1, 0x1000}}), 0);
    for (uint64_t ms = 10; ms < 5000; ms += 300)
        spread(plan, ms, 0x1000, program1, 40);
    WholeRoad road;
    ASSERT_EQ(road.scan(writeDuePackets(road.folder() + "/early.ts", 5000, plan, kPcrPid)), 1);
    const ScannedLists lists{road.lists()};
    EXPECT_TRUE(contains(lists["REPETITION"], "PMT (0x02) Program 1|0x1000|17|0|300ms|300ms|| p0 i0 k0"))
        << ::testing::PrintToString(lists["REPETITION"]);
    EXPECT_TRUE(contains(lists["STREAMSTATS"], "PMT_error: 0| p0 i0 k0"));
}

// Program 1's PMT lists program 2's PMT PID as its audio stream, so an audio handler takes that
// PID's packets as PES: program 2's PMT is read all the same, every 100 ms for 3 s, its new version
// at 1.5 s found, whichever PMT comes first in a round.
TEST(ListedPmtTiming, APmtPidAnotherProgramListsAsAStreamIsStillRead)
{
    constexpr uint16_t kPmt1 = 0x1000;
    constexpr uint16_t kPmt2 = 0x1100;
    for (const bool secondFirst : {false, true}) {
        SCOPED_TRACE(secondFirst ? "program 2's PMT first" : "program 1's PMT first");
        const Bytes program1 = pmt(1, kPcrPid, {}, {{0x02, 0x0101}, {0x04, kPmt2}});
        SectionHeader one;
        one.version = 1;
        std::vector<DuePacket> plan;
        for (uint64_t ms = 0; ms < 3000; ms += 100) {
            spread(plan, ms, 0x0000, pat(1, {{1, kPmt1}, {2, kPmt2}}), 0);
            const Bytes program2 = ms < 1500 ? pmt(2, kPcrPid, {}, {{0x02, 0x0201}})
                                             : pmt(2, kPcrPid, {}, {{0x02, 0x0201}, {0x02, 0x0202}}, one);
            spread(plan, ms + 1, secondFirst ? kPmt2 : kPmt1, secondFirst ? program2 : program1, 0);
            spread(plan, ms + 2, secondFirst ? kPmt1 : kPmt2, secondFirst ? program1 : program2, 0);
        }
        WholeRoad road;
        ASSERT_EQ(road.scan(writeDuePackets(road.folder() + "/shared.ts", 3000, plan, kPcrPid)), 1);
        const ScannedLists lists{road.lists()};
        const Strings rows = startingWith(lists["REPETITION"], "PMT (0x02) Program 2|");
        ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(lists["REPETITION"]);
        EXPECT_EQ(rows[0].rfind("PMT (0x02) Program 2|0x1100|30|0|", 0), 0u) << rows[0];
        EXPECT_TRUE(contains(lists["STREAMSTATS"], "PMT_error: 0| p0 i0 k0"));
        EXPECT_TRUE(startingWith(lists["VIOLATIONS"], "PAT.Program").empty());
        EXPECT_TRUE(contains(lists["DYNAMICCHANGES"], "PMT.VersionChange|PMT program 2 update to version 1| p0 i0 k0"))
            << ::testing::PrintToString(lists["DYNAMICCHANGES"]);
    }
}

// Section 0, of a last_section_number 1, of a PAT that lists programs 1 to 12 on 0x0101 to 0x010C.
Bytes firstOfTwoPatSections()
{
    std::vector<PatEntry> programs;
    for (uint16_t program = 1; program <= 12; ++program)
        programs.push_back({program, uint16_t(0x0100 + program)});
    SectionHeader header;
    header.lastSectionNumber = 1;
    return pat(1, programs, header);
}

// A 120 s stream whose only PAT version never comes whole: its section 0 (programs 1 to 12, of a
// last_section_number 1) every 100 ms, its section 1 never. The PMTs, every 20 ms, are timed to the
// end of the input all the same (far past the first 65,536 packets): program 1's pause of a second
// at 110 s is found, and its row counts every section sent.
TEST(ListedPmtTiming, ThePmtsOfAStreamWhosePatNeverComesWholeAreTimedToItsEnd)
{
    constexpr uint64_t kLengthMs = 120000;
    const Bytes section0 = firstOfTwoPatSections();
    std::vector<DuePacket> plan;
    for (uint64_t ms = 0; ms < kLengthMs; ms += 100)
        spread(plan, ms, 0x0000, section0, 0);
    uint32_t sentOfProgram1 = 0;
    for (uint64_t ms = 2; ms < kLengthMs; ms += 20) {
        for (uint16_t program = 1; program <= 12; ++program) {
            if (program == 1 && ms > 110000 && ms < 111000)
                continue;
            sentOfProgram1 += program == 1;
            spread(plan, ms, uint16_t(0x0100 + program), pmt(program, kPcrPid, {}, {{0x02, uint16_t(0x0200 + program)}}),
                   0);
        }
    }
    WholeRoad road;
    ASSERT_EQ(road.scan(writeDuePackets(road.folder() + "/halfpat.ts", kLengthMs, plan, kPcrPid)), 1);
    const ScannedLists lists{road.lists()};
    EXPECT_TRUE(contains(lists["STREAMSTATS"], "PMT_error: 1 times PMT sections did not occur within 0.5s| p1 i0 k0"))
        << ::testing::PrintToString(startingWith(lists["STREAMSTATS"], "PMT_error"));
    const Strings rows = startingWith(lists["REPETITION"], "PMT (0x02) Program 1|");
    ASSERT_EQ(rows.size(), 1u);
    const Strings cells = cellsOf(rows[0]);
    ASSERT_EQ(cells.size(), 7u) << rows[0];
    EXPECT_EQ(cells[1] + "|" + cells[2] + "|" + cells[3], "0x0101|" + std::to_string(sentOfProgram1) + "|0") << rows[0];
    EXPECT_EQ(cells[6], "1 times > 500ms") << rows[0];
    for (uint16_t program = 2; program <= 12; ++program) {
        const Strings others = startingWith(lists["REPETITION"], "PMT (0x02) Program " + std::to_string(program) + "|");
        ASSERT_EQ(others.size(), 1u) << program;
        EXPECT_EQ(cellsOf(others[0]).at(2), "6000") << others[0];
    }
}

// A 130 s stream whose PAT comes whole only at 120 s: its section 0 (programs 1 to 12, of a
// last_section_number 1) every 100 ms from the start, its section 1 (program 13) from 120 s on. The
// PMTs of programs 1 to 13, and of program 14, which no PAT lists (on 0x1100), every 20 ms from the
// start: far more PMT sections come before the PAT than a receiver could hold for it. The PAT that
// comes whole judges them all: each listed program's row counts every section sent, and program 14
// has no row.
TEST(ListedPmtTiming, ThePmtSectionsBeforeALatePatAreJudgedByIt)
{
    constexpr uint64_t kLengthMs = 130000;
    constexpr uint16_t kUnlistedPid = 0x1100;
    SectionHeader second;
    second.sectionNumber = 1;
    second.lastSectionNumber = 1;
    std::vector<DuePacket> plan;
    for (uint64_t ms = 0; ms < kLengthMs; ms += 100) {
        spread(plan, ms, 0x0000, firstOfTwoPatSections(), 0);
        if (ms >= 120000)
            spread(plan, ms, 0x0000, pat(1, {{13, 0x010D}}, second), 0);
    }
    uint32_t sent = 0;
    for (uint64_t ms = 2; ms < kLengthMs; ms += 20, ++sent) {
        for (uint16_t program = 1; program <= 14; ++program) {
            const uint16_t pid = program == 14 ? kUnlistedPid : uint16_t(0x0100 + program);
            spread(plan, ms, pid, pmt(program, kPcrPid, {}, {{0x02, uint16_t(0x0200 + program)}}), 0);
        }
    }
    WholeRoad road;
    ASSERT_EQ(road.scan(writeDuePackets(road.folder() + "/latepat.ts", kLengthMs, plan, kPcrPid)), 1);
    const ScannedLists lists{road.lists()};
    EXPECT_TRUE(contains(lists["STREAMSTATS"], "PMT_error: 0| p0 i0 k0"))
        << ::testing::PrintToString(startingWith(lists["STREAMSTATS"], "PMT_error"));
    EXPECT_EQ(startingWith(lists["REPETITION"], "PMT (0x02) Program 14|"), Strings{});
    EXPECT_EQ(rowsWith(lists["REPETITION"], "|0x1100|"), Strings{});
    for (uint16_t program = 1; program <= 13; ++program) {
        const Strings rows = startingWith(lists["REPETITION"], "PMT (0x02) Program " + std::to_string(program) + "|");
        ASSERT_EQ(rows.size(), 1u) << program;
        const Strings cells = cellsOf(rows[0]);
        ASSERT_EQ(cells.size(), 7u) << rows[0];
        char pid[8];
        std::snprintf(pid, sizeof pid, "0x%04X", 0x0100 + program);
        EXPECT_EQ(cells[1] + "|" + cells[2] + "|" + cells[3] + "|" + cells[6],
                  std::string(pid) + "|" + std::to_string(sent) + "|0|")
            << rows[0];
    }
}

// 8,000 programs on 7,680 PMT PIDs (320 of them carry two programs' PMTs), every PMT naming one
// PCR PID: every PMT is read, so the PCR list gives the PID's first programs a row each and counts
// every other program sharing it.
TEST(ListedPmtTiming, EveryProgramSharingAPcrPidIsCountedWhateverTheirNumber)
{
    constexpr uint16_t kPrograms = 8000;
    constexpr uint16_t kSharedPcrPid = 0x1FF0;
    const auto pmtPid = [](uint16_t program) { return uint16_t(0x0100 + (program - 1) % 0x1E00); };
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= kPrograms; ++program)
        entries.push_back({program, pmtPid(program)});
    const std::vector<Bytes> patSubTable = patSections(1, entries);
    // A packet every 100 us, a PCR every 40 ms.
    TsBuilder ts;
    uint64_t packets = 0;
    const auto next = [&](const std::function<void()>& send) {
        if (packets % 400 == 0) {
            ts.pcrPacket(kSharedPcrPid, packets * 100 * 27);
            ++packets;
        }
        send();
        packets = ts.packetCount();
    };
    for (int round = 0; round < 2; ++round) {
        for (const Bytes& section : patSubTable)
            next([&] { ts.section(0x0000, section); });
        for (uint16_t program = 1; program <= kPrograms; ++program)
            next([&] { ts.section(pmtPid(program), pmt(program, kSharedPcrPid, {}, {{0x02, 0x1FE0}})); });
    }
    WholeRoad road;
    ASSERT_EQ(road.scan(ts.writeFile(road.folder() + "/shared.ts")), 1);
    const ScannedLists lists{road.lists()};
    const Strings shared = startingWith(lists["PCR"], "Program ");
    ASSERT_FALSE(shared.empty()) << ::testing::PrintToString(lists["PCR"]);
    for (const std::string& row : shared)
        EXPECT_NE(row.find(" shared PCR PID|0x1FF0|"), std::string::npos) << row;
    EXPECT_EQ(startingWith(lists["PCR"], "and "),
              Strings{"and " + std::to_string(kPrograms - shared.size()) +
                      " more programs sharing this PCR PID, not listed|0x1FF0|-|-|-|| p0 i0 k" +
                      std::to_string(pcrRowKey(PcrRowReason::SharedAbove, 0x1FF0))});
}

}  // namespace
}  // namespace orv::test::listed_pmts
