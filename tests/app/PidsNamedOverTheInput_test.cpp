// What a PID is, by every version of the PAT, the CAT and the PMTs that named it over the input:
// a PID an earlier version named, whose every packet came while one did, is referenced and called
// what that version called it; one carried on after the last version naming it was replaced, or
// never named, is not referenced. The PMT PIDs of every whole PAT version are expected ones, never
// hidden PIDs. The PID list names every use of a PID, as the program list does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "app/WholeRoad.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::named_over_input {
namespace {

using Strings = std::vector<std::string>;

constexpr uint64_t kPacketMs = 2;
constexpr uint64_t kPcrEveryMs = 40;
constexpr uint16_t kPcrPid = 0x01FF;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// What one PID carries, and when: a section (or, without one, a PES packet of streamId that fits
// one transport packet; or, for a PCR PID, an adaptation field with a PCR) every everyMs from fromMs
// until (not including) untilMs.
struct Carried {
    uint16_t pid;
    uint64_t everyMs;
    uint64_t fromMs = 0;
    uint64_t untilMs = kNever;
    Bytes section = {};
    uint8_t streamId = 0xE0;
    bool pcr = false;
};

// A PCR every 40 ms on the PID.
Carried pcrOn(uint16_t pid, uint64_t fromMs = 0, uint64_t untilMs = kNever)
{
    return {pid, kPcrEveryMs, fromMs, untilMs, {}, 0, true};
}

// lengthMs of a packet every 2 ms: in the packets after each became due, the PCRs first, then
// what is carried in the order given; null packets elsewhere.
std::string writeStream(const std::string& path, uint64_t lengthMs, const std::vector<Carried>& carried)
{
    TsBuilder ts;
    std::deque<const Carried*> duePcrs;
    std::deque<const Carried*> due;
    std::vector<uint64_t> next;
    for (const Carried& c : carried)
        next.push_back(c.fromMs);
    for (uint64_t ms = 0; ms < lengthMs; ms += kPacketMs) {
        for (size_t i = 0; i < carried.size(); ++i)
            for (; next[i] <= ms && next[i] < carried[i].untilMs; next[i] += carried[i].everyMs)
                (carried[i].pcr ? duePcrs : due).push_back(&carried[i]);
        std::deque<const Carried*>& queue = !duePcrs.empty() ? duePcrs : due;
        if (queue.empty()) {
            ts.nullPackets(1);
            continue;
        }
        const Carried& c = *queue.front();
        queue.pop_front();
        if (c.pcr)
            ts.pcrPacket(c.pid, ms * 27000);
        else if (c.section.empty())
            ts.pes(c.pid, pesOfLength(c.streamId, 150));
        else
            ts.section(c.pid, c.section);
    }
    return ts.writeFile(path);
}

Bytes patVersion(uint8_t version, const std::vector<PatEntry>& programs)
{
    SectionHeader header;
    header.version = version;
    return pat(0x0001, programs, header);
}

Bytes pmtVersion(uint16_t program, uint8_t version, const std::vector<PmtStream>& streams,
                 uint16_t pcrPid = kPcrPid)
{
    SectionHeader header;
    header.version = version;
    return pmt(program, pcrPid, {}, streams, header);
}

struct Scanned {
    ListLines lists;
    // Every file the scan wrote, by its path below the output folder.
    FolderBytes outputs;
};

Scanned scan(const std::string& name, uint64_t lengthMs, const std::vector<Carried>& carried)
{
    WholeRoad road;
    const std::string path = writeStream(road.folder() + "/" + name, lengthMs, carried);
    EXPECT_EQ(road.scan(path), 1);
    EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Whole), std::vector<std::string>{});
    return {road.lists(), road.outputs()};
}

// The PIDLIST row of the PID, or "" when there is none (or more than one).
std::string pidRow(ListLines& lists, const char* pid)
{
    const Strings rows = rowsWith(lists["PIDLIST"], std::string(pid) + "|");
    return rows.size() == 1 ? rows[0] : "";
}

bool contains(const Strings& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// 20 s: program 1's PMT version 0 lists video 0x0200 and audio 0x0202, version 1 from 10 s video
// 0x0201 alone; program 2 (PMT PID 0x0111, audio 0x0210) leaves the PAT at 10 s. 0x0200, 0x0210
// and 0x0111 are carried while a version names them, 0x0202 on to the end, and 0x0300, which no
// table names, all through.
TEST(PidsNamedOverTheInput, APidAnEarlierVersionNamedIsReferencedWhileItsPacketsCame)
{
    const std::vector<Carried> carried = {
        pcrOn(kPcrPid),
        {0x0000, 100, 0, 10000, patVersion(0, {{1, 0x0110}, {2, 0x0111}})},
        {0x0000, 100, 10000, kNever, patVersion(1, {{1, 0x0110}})},
        {0x0110, 100, 0, 10000, pmtVersion(1, 0, {{0x02, 0x0200}, {0x04, 0x0202}})},
        {0x0110, 100, 10000, kNever, pmtVersion(1, 1, {{0x02, 0x0201}})},
        {0x0111, 100, 0, 10000, pmtVersion(2, 0, {{0x04, 0x0210}})},
        {0x0200, 40, 0, 10000},
        {0x0201, 40, 10000},
        {0x0202, 100, 0, kNever, {}, 0xC0},
        {0x0210, 100, 0, 10000, {}, 0xC0},
        {0x0300, 200},
    };
    Scanned scanned = scan("versions.ts", 20000, carried);
    ListLines& lists = scanned.lists;

    // Described by the version that named them, not red, no note.
    EXPECT_EQ(pidRow(lists, "0x0200"), "0x0200|Program 1 MPEG-2 Video Stream|18.8||| p0 i0 k0");
    EXPECT_EQ(pidRow(lists, "0x0111"), "0x0111|Program 2 PMT|7.5||| p0 i0 k0");
    EXPECT_EQ(pidRow(lists, "0x0201"), "0x0201|Program 1 MPEG-2 Video Stream|18.8||| p0 i0 k0");
    // The program that left the PAT keeps its PMT in the tables: its audio is what that PMT says.
    EXPECT_EQ(pidRow(lists, "0x0210"), "0x0210|Program 2 MPEG-2 Audio Stream|7.5||| p0 i0 k0");
    // Carried for 10 s after version 1 stopped naming it: what version 0 called it, unreferenced.
    EXPECT_EQ(pidRow(lists, "0x0202"),
              "0x0202|Program 1 MPEG-2 Audio Stream|15.0||Not Referenced in SI| p1 i0 k0");
    // Never named: red as before.
    EXPECT_EQ(pidRow(lists, "0x0300"),
              "0x0300|Hidden PES Stream (stream_id 0xE0)|7.5||Not Referenced in SI| p1 i0 k0");
    EXPECT_TRUE(contains(lists["STREAMSTATS"], "Unreferenced_PID: 2 PIDs not referenced by PMT or CAT| p1 i0 k0"));
}

// 10 s of program 1, whose PMT versions name audio 0x0205 (and 0x0206) over stretches that its
// packets miss: a PID no version named while its packets came is unreferenced, in red, whether a
// later version names it to the end, names it again after a gap, or drops it; one carried while a
// version named it is referenced. Video 0x0200, named all through, never is.
TEST(PidsNamedOverTheInput, APidCarriedOnlyWhileNoVersionNamedItIsUnreferencedWhateverNamesItAtTheEnd)
{
    struct Case {
        const char* what;
        std::vector<Carried> pmts;
        std::vector<Carried> audio;
        Strings unreferenced;  // the audio PIDs in red
        Strings referenced;
    };
    const Case cases[] = {
        {"carried from 0 to 4 s, named from 5 s to the end",
         {{0x0110, 100, 0, 5000, pmtVersion(1, 0, {{0x02, 0x0200}})},
          {0x0110, 100, 5000, kNever, pmtVersion(1, 1, {{0x02, 0x0200}, {0x04, 0x0205}})}},
         {{0x0205, 40, 0, 4000, {}, 0xC0}},
         {"0x0205"},
         {}},
        {"named to 3 s and from 6 s to the end, carried from 3.5 s to 5.5 s",
         {{0x0110, 100, 0, 3000, pmtVersion(1, 0, {{0x02, 0x0200}, {0x04, 0x0205}})},
          {0x0110, 100, 3000, 6000, pmtVersion(1, 1, {{0x02, 0x0200}})},
          {0x0110, 100, 6000, kNever, pmtVersion(1, 2, {{0x02, 0x0200}, {0x04, 0x0205}})}},
         {{0x0205, 40, 3500, 5500, {}, 0xC0}},
         {"0x0205"},
         {}},
        {"named from 4.5 s to 7 s, 0x0205 carried from 0 to 4 s and 0x0206 from 3 s to 6 s",
         {{0x0110, 100, 0, 4500, pmtVersion(1, 0, {{0x02, 0x0200}})},
          {0x0110, 100, 4500, 7000, pmtVersion(1, 1, {{0x02, 0x0200}, {0x04, 0x0205}, {0x04, 0x0206}})},
          {0x0110, 100, 7000, kNever, pmtVersion(1, 2, {{0x02, 0x0200}})}},
         {{0x0205, 40, 0, 4000, {}, 0xC0}, {0x0206, 40, 3000, 6000, {}, 0xC0}},
         {"0x0205"},
         {"0x0206"}},
        {"carried from 2 s to the end, named from 5 s to the end",
         {{0x0110, 100, 0, 5000, pmtVersion(1, 0, {{0x02, 0x0200}})},
          {0x0110, 100, 5000, kNever, pmtVersion(1, 1, {{0x02, 0x0200}, {0x04, 0x0205}})}},
         {{0x0205, 40, 2000, kNever, {}, 0xC0}},
         {},
         {"0x0205"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Carried> carried = {pcrOn(kPcrPid), {0x0000, 100, 0, kNever, patVersion(0, {{1, 0x0110}})}};
        carried.insert(carried.end(), c.pmts.begin(), c.pmts.end());
        carried.push_back({0x0200, 40});
        carried.insert(carried.end(), c.audio.begin(), c.audio.end());
        Scanned scanned = scan("versions.ts", 10000, carried);
        ListLines& lists = scanned.lists;
        for (const std::string& pid : c.unreferenced) {
            const std::string row = pidRow(lists, pid.c_str());
            EXPECT_EQ(row.rfind(pid + "|Program 1 MPEG-2 Audio Stream|", 0), 0u) << row;
            EXPECT_NE(row.find("|Not Referenced in SI| p1 i0 k0"), std::string::npos) << row;
        }
        for (const std::string& pid : c.referenced) {
            const std::string row = pidRow(lists, pid.c_str());
            EXPECT_EQ(row.rfind(pid + "|Program 1 MPEG-2 Audio Stream|", 0), 0u) << row;
            EXPECT_NE(row.find("||| p0 i0 k0"), std::string::npos) << row;
        }
        const std::string video = pidRow(lists, "0x0200");
        EXPECT_NE(video.find("|Program 1 MPEG-2 Video Stream|"), std::string::npos) << video;
        EXPECT_NE(video.find("||| p0 i0 k0"), std::string::npos) << video;
        const std::string count = c.unreferenced.empty()
                                      ? "Unreferenced_PID: 0| p0 i0 k0"
                                      : "Unreferenced_PID: " + std::to_string(c.unreferenced.size()) +
                                            " PIDs not referenced by PMT or CAT| p1 i0 k0";
        EXPECT_TRUE(contains(lists["STREAMSTATS"], count)) << ::testing::PrintToString(lists["STREAMSTATS"]);
    }
}

// 10 s of program 1 and program 2, whose PMT (0x0111, audio 0x0210) comes from 5 s. A program that
// a later PAT version adds at 5 s was named by no table before: its audio carried only before then
// is unreferenced, as a component a later PMT version adds is. One the first PAT lists, whose PMT
// is first seen at 5 s, may have been named before the capture showed its PMT: its earlier packets
// count neither way.
TEST(PidsNamedOverTheInput, TheComponentsOfAProgramALaterPatVersionAddsAreJudgedByWhenTheyCame)
{
    SectionHeader version1;
    version1.version = 1;
    const Bytes withProgram2 = pat(0x0001, {{1, 0x0110}, {2, 0x0111}}, version1);
    struct Case {
        const char* what;
        std::vector<Carried> pats;
        uint64_t audioUntilMs;
        const char* notes;  // of the audio's PID list row
    };
    const Case cases[] = {
        {"added at 5 s, carried from 0 to 4 s",
         {{0x0000, 100, 0, 5000, patVersion(0, {{1, 0x0110}})}, {0x0000, 100, 5000, kNever, withProgram2}},
         4000,
         "|Not Referenced in SI| p1 i0 k0"},
        {"added at 5 s, carried all through",
         {{0x0000, 100, 0, 5000, patVersion(0, {{1, 0x0110}})}, {0x0000, 100, 5000, kNever, withProgram2}},
         kNever,
         "||| p0 i0 k0"},
        {"listed from the start, carried from 0 to 4 s",
         {{0x0000, 100, 0, kNever, patVersion(0, {{1, 0x0110}, {2, 0x0111}})}},
         4000,
         "||| p0 i0 k0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Carried> carried = c.pats;
        carried.push_back(pcrOn(kPcrPid));
        carried.push_back({0x0110, 100, 0, kNever, pmtVersion(1, 0, {{0x02, 0x0200}})});
        carried.push_back({0x0111, 100, 5000, kNever, pmtVersion(2, 0, {{0x04, 0x0210}})});
        carried.push_back({0x0200, 40});
        carried.push_back({0x0210, 100, 0, c.audioUntilMs, {}, 0xC0});
        Scanned scanned = scan("added.ts", 10000, carried);

        const std::string row = pidRow(scanned.lists, "0x0210");
        EXPECT_EQ(row.rfind("0x0210|Program 2 MPEG-2 Audio Stream|", 0), 0u) << row;
        EXPECT_NE(row.find(c.notes), std::string::npos) << row;
    }
}

// 10 s: a new PAT version at 5 s moves program 3's PMT from 0x0101 to 0x0102 and adds program 7 on
// 0x0107. Neither new PMT PID is a hidden one (nothing dumped, with every analysis on), and the PMT
// PID the first version named is that program's PMT, not red.
TEST(PidsNamedOverTheInput, ThePmtPidsOfEveryPatVersionAreExpectedNeverHidden)
{
    const std::vector<Carried> carried = {
        pcrOn(kPcrPid),
        {0x0000, 100, 0, 5000, patVersion(0, {{3, 0x0101}, {6, 0x0106}})},
        {0x0000, 100, 5000, kNever, patVersion(1, {{3, 0x0102}, {6, 0x0106}, {7, 0x0107}})},
        {0x0101, 100, 0, 5000, pmtVersion(3, 0, {{0x02, 0x0300}})},
        {0x0102, 100, 5000, kNever, pmtVersion(3, 0, {{0x02, 0x0300}})},
        {0x0106, 100, 0, kNever, pmtVersion(6, 0, {{0x02, 0x0600}})},
        {0x0107, 100, 5000, kNever, pmtVersion(7, 0, {{0x02, 0x0700}})},
        {0x0300, 40},
        {0x0600, 40},
        {0x0700, 40, 5000},
    };
    Scanned scanned = scan("moved.ts", 10000, carried);
    ListLines& lists = scanned.lists;

    EXPECT_EQ(pidRow(lists, "0x0101"), "0x0101|Program 3 PMT|7.5||| p0 i0 k0");
    EXPECT_EQ(pidRow(lists, "0x0102"), "0x0102|Program 3 PMT|7.5||| p0 i0 k0");
    EXPECT_EQ(pidRow(lists, "0x0107"), "0x0107|Program 7 PMT|7.5||| p0 i0 k0");
    EXPECT_TRUE(contains(lists["STREAMSTATS"], "Unreferenced_PID: 0| p0 i0 k0"));
    // Nothing is dumped as hidden: every PID of the stream is named.
    for (const auto& [file, bytes] : scanned.outputs)
        EXPECT_EQ(file.find("/HIDDEN/"), std::string::npos) << file;
    EXPECT_EQ(scanned.outputs.count("demultiplexed/moved.ts/Pids.txt"), 1u);
}

// 10 s: a later version of program 1's PMT (or of the CAT) names from 5 s a PID of private sections
// that is carried from 5.5 s: a PID named before its first packet is no hidden one, whenever the
// version naming it came (after the tracker had registered the PIDs expected of the first versions).
// 0x0400, which no table names, carries the same sections and is dumped as hidden: the dump is on.
TEST(PidsNamedOverTheInput, ThePidsALaterPmtOrCatVersionNamesAreExpectedNeverHidden)
{
    SectionHeader privateHeader;
    privateHeader.tableId = 0x80;
    const Bytes sections = privateLongSection(privateHeader, 100);
    SectionHeader catVersion1;
    catVersion1.version = 1;
    struct Case {
        const char* name;
        std::vector<Carried> tables;
        const char* namedPid;
        const char* namedRow;
    };
    const Case cases[] = {
        {"a PMT version",
         {{0x0001, 100, 0, kNever, cat(caDescriptor(0x0100, 0x0300))},
          {0x0110, 100, 0, 5000, pmtVersion(1, 0, {{0x02, 0x0200}})},
          {0x0110, 100, 5000, kNever, pmtVersion(1, 1, {{0x02, 0x0200}, {0x05, 0x0205}})}},
         "0x0205",
         "0x0205|Program 1 MPEG-2 Private Sections|"},
        {"a CAT version",
         {{0x0001, 100, 0, 5000, cat(caDescriptor(0x0100, 0x0300))},
          {0x0001, 100, 5000, kNever,
           cat(concat({caDescriptor(0x0100, 0x0300), caDescriptor(0x0500, 0x0205)}), catVersion1)},
          {0x0110, 100, 0, kNever, pmtVersion(1, 0, {{0x02, 0x0200}})}},
         "0x0205",
         "0x0205|EMM France Telecom (0x0500)|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Carried> carried = {pcrOn(kPcrPid), {0x0000, 100, 0, kNever, patVersion(0, {{1, 0x0110}})}};
        carried.insert(carried.end(), c.tables.begin(), c.tables.end());
        carried.push_back({0x0200, 40});
        carried.push_back({0x0205, 100, 5500, kNever, sections});
        carried.push_back({0x0400, 100, 5500, kNever, sections});
        Scanned scanned = scan("later.ts", 10000, carried);
        EXPECT_EQ(pidRow(scanned.lists, c.namedPid).rfind(c.namedRow, 0), 0u) << pidRow(scanned.lists, c.namedPid);
        EXPECT_EQ(scanned.outputs.count("demultiplexed/later.ts/HIDDEN/pid0x205/Table0x80.txt"), 0u);
        EXPECT_EQ(scanned.outputs.count("demultiplexed/later.ts/HIDDEN/pid0x400/Table0x80.txt"), 1u);
    }
}

// 3 s: the PAT lists program 2 on PMT PID 0x1001, which program 1's PMT lists as its MPEG-2 audio;
// 0x1001 carries a PES packet every 20 ms and no PMT. The PID list names both uses; the program
// list names the audio as program 1's.
TEST(PidsNamedOverTheInput, ThePidListNamesEveryUseOfAPidAsTheProgramListDoes)
{
    const std::vector<Carried> carried = {
        pcrOn(kPcrPid),
        {0x0000, 100, 0, kNever, patVersion(0, {{1, 0x1000}, {2, 0x1001}})},
        {0x1000, 100, 0, kNever, pmtVersion(1, 0, {{0x04, 0x1001}})},
        {0x1001, 20, 0, kNever, {}, 0xC0},
    };
    Scanned scanned = scan("shared.ts", 3000, carried);
    ListLines& lists = scanned.lists;

    EXPECT_EQ(pidRow(lists, "0x1001"), "0x1001|Program 2 PMT / Program 1 MPEG-2 Audio Stream|75.2||| p0 i0 k0");
    EXPECT_EQ(rowsWith(lists["PROGLIST"], "|0x1001|Program 1 MPEG-2 Audio Stream|").size(), 1u);
    EXPECT_TRUE(rowsWith(lists["PROGLIST"], "Shared").empty());
}

// 10.5 s of a PAT listing 200 programs on 8 PMT PIDs (program p on 0x0101 + (p - 1) % 8, program 1
// twice) whose PMTs never come: one PID list row per PID, naming four of its programs and counting
// the rest; the health check counts 8 PIDs; the PAT's finding is one row per PID, saying how many
// programs share it (a program listed twice is one).
TEST(PidsNamedOverTheInput, APidThatManyProgramsNameIsOneRowAndCountsOnce)
{
    std::vector<PatEntry> programs;
    for (uint16_t program = 1; program <= 200; ++program)
        programs.push_back({program, uint16_t(0x0101 + (program - 1) % 8)});
    programs.push_back({1, 0x0101});
    Scanned scanned = scan("sharedpmts.ts", 10500, {pcrOn(kPcrPid), {0x0000, 100, 0, kNever, patVersion(0, programs)}});
    ListLines& lists = scanned.lists;

    const Strings absent = rowsWith(lists["PIDLIST"], "|PID not transmitted|");
    ASSERT_EQ(absent.size(), 8u) << ::testing::PrintToString(absent);
    EXPECT_EQ(pidRow(lists, "0x0101"),
              "0x0101|Program 1 PMT / Program 9 PMT / Program 17 PMT / Program 25 PMT / 21 more uses|0.0||"
              "PID not transmitted| p1 i0 k0");
    EXPECT_EQ(pidRow(lists, "0x0108"),
              "0x0108|Program 8 PMT / Program 16 PMT / Program 24 PMT / Program 32 PMT / 21 more uses|0.0||"
              "PID not transmitted| p1 i0 k0");
    EXPECT_TRUE(contains(lists["STREAMSTATS"],
                         "PID_error: 8 PIDs occur without a data stream (e.g. multiplexing error)| p1 i0 k0"))
        << ::testing::PrintToString(rowsWith(lists["STREAMSTATS"], "PID_error"));
    EXPECT_EQ(rowsWith(lists["VIOLATIONS"], "PID.Error|"),
              Strings{"PID.Error|8 PIDs occur without a data stream (e.g. multiplexing error)| p1 i0 k0"});
    const Strings shared = rowsWith(lists["VIOLATIONS"], "PAT.SharedPMT|");
    ASSERT_EQ(shared.size(), 8u) << ::testing::PrintToString(shared);
    EXPECT_EQ(shared[0], "PAT.SharedPMT|PAT 0x0001 (ver0) has PMT PID 0x0101 shared with 25 programs| p0 i0 k0");
    EXPECT_EQ(shared[7], "PAT.SharedPMT|PAT 0x0001 (ver0) has PMT PID 0x0108 shared with 25 programs| p0 i0 k0");
    EXPECT_EQ(rowsWith(lists["VIOLATIONS"], "PMT.ProgramNumbers|"),
              Strings{"PMT.ProgramNumbers|PAT 0x0001 (ver0) has program 1 assignment multiple times| p1 i0 k0"});
}

// 3 s: 0x0112 is program 2's PMT PID, program 1's MPEG-2 audio, program 3's PCR PID (its PCRs
// come), program 4's ECM PID, program 5's private data and program 6's MPEG-1 audio. The PID list
// and the PID summary name each use as its program names it, none as shared; the PCR list names
// the PCR PID by the program whose PMT names it so.
TEST(PidsNamedOverTheInput, EachUseOfAPidIsNamedAsItsProgramNamesIt)
{
    const std::vector<Carried> carried = {
        pcrOn(0x0112),
        {0x0000, 100, 0, kNever,
         patVersion(0, {{1, 0x0101}, {2, 0x0112}, {3, 0x0103}, {4, 0x0104}, {5, 0x0105}, {6, 0x0106}})},
        {0x0101, 100, 0, kNever, pmtVersion(1, 0, {{0x04, 0x0112}}, 0x1FFF)},
        {0x0103, 100, 0, kNever, pmtVersion(3, 0, {{0x02, 0x0300}}, 0x0112)},
        {0x0104, 100, 0, kNever, pmt(4, 0x1FFF, caDescriptor(0x0500, 0x0112), {{0x02, 0x0400}})},
        {0x0105, 100, 0, kNever, pmtVersion(5, 0, {{0x06, 0x0112}}, 0x1FFF)},
        {0x0106, 100, 0, kNever, pmtVersion(6, 0, {{0x03, 0x0112}}, 0x1FFF)},
        {0x0300, 40},
        {0x0400, 40},
    };
    Scanned scanned = scan("uses.ts", 3000, carried);
    ListLines& lists = scanned.lists;

    const std::string uses = "Program 2 PMT / Program 1 MPEG-2 Audio Stream / Program 3 PCR PID / "
                             "Program 4 ECM France Telecom (0x0500) / 2 more uses";
    const std::string row = pidRow(lists, "0x0112");
    EXPECT_EQ(row.rfind("0x0112|" + uses + "|", 0), 0u) << row;
    EXPECT_TRUE(rowsWith(lists["PIDLIST"], "Shared").empty()) << ::testing::PrintToString(lists["PIDLIST"]);
    const Strings pcr = rowsWith(lists["PCR"], "|0x0112|");
    ASSERT_EQ(pcr.size(), 1u) << ::testing::PrintToString(lists["PCR"]);
    EXPECT_EQ(pcr[0].rfind("Program 3 PCR PID|0x0112|", 0), 0u) << pcr[0];
    const std::string& pids = scanned.outputs["demultiplexed/uses.ts/Pids.txt"];
    EXPECT_NE(pids.find("0x0112\t" + uses + "\t"), std::string::npos) << pids;
}

// 3 s: programs 1 and 2 list 0x0112 as MPEG-1 audio, and program 2's PMT names it its PCR PID
// (program 1's PCR PID is 0x01FF). The PID list names the use the two share; the PCR list names the
// PCR PID by the one program whose PMT names it so, whether its PCRs come or not.
TEST(PidsNamedOverTheInput, APcrPidAnotherProgramListsTheSameWayIsNamedByItsOwnProgram)
{
    struct Case {
        const char* what;
        bool pcrs;
        const char* pcrRow;  // the start of the PCR list's row of 0x0112
    };
    const Case cases[] = {
        {"its PCRs come", true, "Program 2 MPEG-1 Audio Stream|0x0112|75|40ms||"},
        {"no PCR comes", false, "Program 2 MPEG-1 Audio Stream|0x0112|-|-|-|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Carried> carried = {
            pcrOn(0x01FF),
            {0x0000, 100, 0, kNever, patVersion(0, {{1, 0x0101}, {2, 0x0102}})},
            {0x0101, 100, 0, kNever, pmtVersion(1, 0, {{0x02, 0x0200}, {0x03, 0x0112}}, 0x01FF)},
            {0x0102, 100, 0, kNever, pmtVersion(2, 0, {{0x02, 0x0201}, {0x03, 0x0112}}, 0x0112)},
            {0x0200, 40},
            {0x0201, 40},
        };
        carried.push_back(c.pcrs ? pcrOn(0x0112) : Carried{0x0112, 40, 0, kNever, {}, 0xC0});
        Scanned scanned = scan("pcrshared.ts", 3000, carried);
        ListLines& lists = scanned.lists;

        const std::string row = pidRow(lists, "0x0112");
        EXPECT_EQ(row.rfind("0x0112|Shared (2) MPEG-1 Audio Stream|", 0), 0u) << row;
        const Strings pcr = rowsWith(lists["PCR"], "|0x0112|");
        ASSERT_EQ(pcr.size(), 1u) << ::testing::PrintToString(lists["PCR"]);
        EXPECT_EQ(pcr[0].rfind(c.pcrRow, 0), 0u) << pcr[0];
    }
}

// 10 s: program 1's PMT version 1 moves its PCR from 0x01FE to 0x01FF at 5 s, each PID carrying
// PCRs while a version names it. The PCR list gives the first its program as the second, not "no
// Program Association", and neither says the program has two PCR PIDs at once.
TEST(PidsNamedOverTheInput, APcrPidAnEarlierVersionNamedKeepsItsProgram)
{
    const std::vector<Carried> carried = {
        pcrOn(0x01FE, 0, 5000),
        pcrOn(0x01FF, 5000),
        {0x0000, 100, 0, kNever, patVersion(0, {{1, 0x0110}})},
        {0x0110, 100, 0, 5000, pmtVersion(1, 0, {{0x02, 0x0200}}, 0x01FE)},
        {0x0110, 100, 5000, kNever, pmtVersion(1, 1, {{0x02, 0x0200}}, 0x01FF)},
        {0x0200, 40},
    };
    Scanned scanned = scan("pcrmoved.ts", 10000, carried);
    ListLines& lists = scanned.lists;

    EXPECT_EQ(lists["PCR"], (Strings{"Program 1 PCR PID|0x01FE|125|40ms||Test Stream Accurate| p0 i0 k66046",
                                     "Program 1 PCR PID|0x01FF|125|40ms||Test Stream Accurate| p0 i0 k66047"}));
    EXPECT_EQ(pidRow(lists, "0x01FE"), "0x01FE|Program 1 PCR PID|18.8||| p0 i0 k0");
    EXPECT_EQ(pidRow(lists, "0x01FF"), "0x01FF|Program 1 PCR PID|18.8||| p0 i0 k0");
}

// 10 s: program 1's PMT version 1 moves its PCR from 0x01FE to 0x01FF at 5 s, but 0x01FF carries
// its PCRs only from 0 to 4 s. Whether version 1 names it to the end or a version 2 at 8 s names
// 0x01FE again, its PCRs came while no version named it: it is no program's, as in the PID list.
TEST(PidsNamedOverTheInput, APcrPidWhosePcrsCameOnlyBeforeTheVersionNamingItHasNoProgram)
{
    for (const bool namedAtTheEnd : {true, false}) {
        SCOPED_TRACE(namedAtTheEnd ? "named to the end" : "dropped again");
        std::vector<Carried> carried = {
            pcrOn(0x01FE, 0, 5000),
            pcrOn(0x01FF, 0, 4000),
            {0x0000, 100, 0, kNever, patVersion(0, {{1, 0x0110}})},
            {0x0110, 100, 0, 5000, pmtVersion(1, 0, {{0x02, 0x0200}}, 0x01FE)},
            {0x0110, 100, 5000, namedAtTheEnd ? kNever : 8000, pmtVersion(1, 1, {{0x02, 0x0200}}, 0x01FF)},
            {0x0200, 40},
        };
        if (!namedAtTheEnd)
            carried.push_back({0x0110, 100, 8000, kNever, pmtVersion(1, 2, {{0x02, 0x0200}}, 0x01FE)});
        Scanned scanned = scan("pcrbefore.ts", 10000, carried);
        ListLines& lists = scanned.lists;

        EXPECT_EQ(lists["PCR"],
                  (Strings{"Program 1 PCR PID|0x01FE|125|40ms||Test Stream Accurate| p0 i0 k66046",
                           "Program 1 PCR PID|0x01FF|100|40ms||Unexpected PCR no Program Association| p1 i0 k511"}));
        EXPECT_EQ(pidRow(lists, "0x01FF"), "0x01FF|Program 1 PCR PID|15.0||Not Referenced in SI| p1 i0 k0");
    }
}

}  // namespace
}  // namespace orv::test::named_over_input
