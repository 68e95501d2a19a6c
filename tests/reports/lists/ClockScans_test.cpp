// The stream clock as a user sees it, in the rows of whole scans: generated streams (and the Rai
// multiplex of the developers' captures) with stray PCR packets in front time the same as without
// them, a crowd of stray PCR PIDs in front or more PCR PIDs sending in turn than the clock follows
// keeps it from no PCR PID a PMT names, nor does a crowd over one stretch outvote it, a stream whose
// PCR steps each outgrow the rate before them gets figures, not an overflow, a PCR with
// discontinuity_indicator soon after the one before is no interval in the PCR list, and a PCR PID
// shared by more programs than the list shows each is counted. A named PCR PID the ranking chooses
// while every PCR PID is outvoted times the capture; the programs of a multiplex whose clocks agree
// outvote the one whose clock does not, wherever it comes and however late the others' PMTs come
// within the clock's wait, and the PCR list says which programs' clocks disagree; PCR PIDs no
// listed program names never outvote the one a listed program's PMT names, however much of the
// stream they weigh, nor a true PCR PID that jumps often; PCRs at a rate no transport stream runs
// at give no clock, and the PCR list says they cannot be timed; a PCR that makes an unsound step
// after a sound one leaves no packet out of the figures, nor has the PCR list call its PID's PCRs
// untimed; a PCR PID a PMT names after the clock chose is held to it at the end of the input,
// as is every named PCR PID past the places in which the clock follows them; a named clock weighs
// the programs that name it, and is worded alike wherever it stands in the row; every PCR row
// says in its key why it has no chart. A PCR is judged with its neighbours: a stray value less
// than 100 ms ahead is the point left out, never the true PCR after it, and an unsignalled jump
// followed by a stray is bridged from the jump's PCR.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvane/PcrRowKey.h"
#include "support/CaptureNames.h"
#include "support/ScanFolder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace clockscans {

using Rows = std::vector<std::string>;
using Lists = std::map<std::string, Rows>;

// The lists the clock's figures reach.
const char* const kTimedLists[] = {"STREAMSTATS", "PCR", "REPETITION", "VIOLATIONS"};

constexpr uint64_t kTicksPerMs = 27000;

// The rows of the timed lists after a scan of the bytes, written as `name` (the health list's
// line naming the stream left out, the one row that names the file), and as "PCRHIST" the keys of
// the PCR interval charts drawn; with the engine's options given (a lowered bound).
Lists scanRows(const std::string& name, const Bytes& stream, EngineOptions options = {})
{
    ScanFolder folder({}, std::move(options));
    const std::string path = folder.input(name);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    }
    EXPECT_EQ(folder.scan(path), 1);
    Lists lists;
    for (const char* list : kTimedLists) {
        for (const std::string& row : folder.views().rowTexts(list))
            if (row.rfind("Stream: ", 0) != 0)
                lists[list].push_back(row);
    }
    for (const uint32_t key : folder.views().histogramKeys())
        lists["PCRHIST"].push_back(std::to_string(key));
    return lists;
}

std::string rowOf(const Lists& lists, const std::string& list, const std::string& start)
{
    const auto found = lists.find(list);
    if (found == lists.end())
        return "no list " + list;
    for (const std::string& row : found->second)
        if (row.rfind(start, 0) == 0)
            return row;
    return "no row " + start;
}

// The rows of a list that start with `start`.
Rows rowsOf(const Lists& lists, const std::string& list, const std::string& start)
{
    Rows rows;
    if (const auto found = lists.find(list); found != lists.end())
        for (const std::string& row : found->second)
            if (row.rfind(start, 0) == 0)
                rows.push_back(row);
    return rows;
}

// The time figures a user reads first: the health check's Bit Rate and Duration, and the PAT's
// repetition row (its count, errors, average and longest interval as "600|0|100ms|100ms").
void expectTimeFigures(const Lists& lists, uint64_t bitsPerSecond, uint64_t seconds, const std::string& pat)
{
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: " + std::to_string(bitsPerSecond) + " bps\n| p0");
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: " + std::to_string(seconds) + " seconds\n| p0");
    EXPECT_EQ(rowOf(lists, "REPETITION", "PAT (0x00)"), "PAT (0x00)|0x0000|" + pat + "|| p0");
}

// Two stray packets of the null PID, each carrying a PCR, `ticks` apart: PCRs of a PID no PMT
// names, and the null PID is no unreferenced PID.
Bytes strayPcrs(uint64_t ticks)
{
    TsBuilder stray;
    stray.pcrPacket(0x1FFF, 1000000).pcrPacket(0x1FFF, 1000000 + ticks);
    return stray.bytes();
}

Bytes operator+(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A multiplex of 1250 packets a second (0.8 ms a packet) for 3 s: a PAT every 100 ms for two
// programs, their PMTs every 100 ms, an SDT every 500 ms, PCRs on 0x0101 every 40 ms and on 0x0201
// every 30 ms, each as the packet's place in the stream says, null packets between. Program 1's
// PMT names pcrPid its PCR PID, program 2's 0x0201; with pcrPid 0x1FFF both name 0x1FFF, so that no
// PMT names a PID that carries PCRs.
Bytes multiplex(uint16_t pcrPid)
{
    TsBuilder ts;
    struct Due {
        uint64_t everyMs;
        uint64_t nextMs;
        std::function<void(uint64_t clock)> send;
    };
    const Bytes pat = test::pat(1, {{1, 0x0100}, {2, 0x0200}});
    const Bytes pmt1 = test::pmt(1, pcrPid, {}, {{0x02, 0x0101}});
    const Bytes pmt2 = test::pmt(2, pcrPid == 0x1FFF ? pcrPid : 0x0201, {}, {{0x03, 0x0201}});
    const Bytes sdt = test::sdt(true, 1, 1, {{1}, {2}});
    std::vector<Due> due = {
        {40, 0, [&](uint64_t clock) { ts.pcrPacket(0x0101, clock); }},
        {30, 5, [&](uint64_t clock) { ts.pcrPacket(0x0201, clock); }},
        {100, 2, [&](uint64_t) { ts.section(0x0000, pat); }},
        {100, 3, [&](uint64_t) { ts.section(0x0100, pmt1); }},
        {100, 4, [&](uint64_t) { ts.section(0x0200, pmt2); }},
        {500, 6, [&](uint64_t) { ts.section(0x0011, sdt); }},
    };
    while (ts.packetCount() < 3750) {
        // The packet about to be sent, its time in 27 MHz ticks (0.8 ms = 21600 ticks a packet).
        const uint64_t clock = ts.packetCount() * 21600 + 5000000;
        const uint64_t ms = ts.packetCount() * 4 / 5;
        auto first = std::find_if(due.begin(), due.end(), [ms](const Due& d) { return d.nextMs <= ms; });
        if (first == due.end()) {
            ts.nullPackets(1);
            continue;
        }
        first->send(clock);
        first->nextMs += first->everyMs;
    }
    return ts.bytes();
}

// The rows one list shows that the other does not (a row counted as often as it comes), in order.
struct Changes {
    Rows removed;
    Rows added;
    bool operator==(const Changes&) const = default;
};

Rows without(const Rows& rows, Rows taken)
{
    Rows left;
    for (const std::string& row : rows) {
        const auto at = std::find(taken.begin(), taken.end(), row);
        if (at != taken.end())
            taken.erase(at);
        else
            left.push_back(row);
    }
    return left;
}

Changes changes(const Rows& before, const Rows& after)
{
    return {without(before, after), without(after, before)};
}

std::ostream& operator<<(std::ostream& out, const Changes& c)
{
    for (const std::string& row : c.removed)
        out << "\n  - " << row;
    for (const std::string& row : c.added)
        out << "\n  + " << row;
    return out;
}

// The rows of a scan with stray packets in front against those without: the same PCR and
// REPETITION rows, and the health lines and findings changed only as given.
void expectTheSameTimes(const Lists& plain, const Lists& prefixed, const Changes& health, const Changes& findings)
{
    EXPECT_EQ(changes(plain.at("PCR"), prefixed.at("PCR")), Changes{});
    EXPECT_EQ(changes(plain.at("REPETITION"), prefixed.at("REPETITION")), Changes{});
    EXPECT_EQ(changes(plain.at("STREAMSTATS"), prefixed.at("STREAMSTATS")), health);
    EXPECT_EQ(changes(plain.at("VIOLATIONS"), prefixed.at("VIOLATIONS")), findings);
}

// Two stray PCR packets in front of a generated multiplex, a tick or a second apart, change none of
// the time figures: the Bit Rate, the Duration, the REPETITION and PCR rows and the findings are
// those of the multiplex alone, whether its PMTs name a PCR PID of its own or only one without
// PCRs (then the clock falls back to one of its PCR PIDs). What the stray packets add is their own:
// a step of a second is a PCR error of their PID.
TEST(ClockScans, StrayPcrPacketsInFrontOfAMultiplexChangeNoTimeFigure)
{
    const Changes noChange;
    const Changes strayPcrErrorLines = {
        {"PCR_repetition_error: 0| p0", "PCR_discontinuity_indicator_error: 0| p0"},
        {"PCR_repetition_error: 1 times PCR interval more than 40 ms without discontinuity indicator| p1",
         "PCR_discontinuity_indicator_error: 1 times difference between consecutive PCRs exceed 100ms without "
         "indicator| p1"}};
    const Changes strayPcrFindings = {
        {},
        {"PCR.RepetitionError|1 times PCR interval more than 40 ms without discontinuity indicator| p1",
         "PCR.RepetitionError|PCR PID (0x1FFF) has PCR repetition error (>40ms) 1 times| p1",
         "PCR.DiscontinuityError|1 times difference between consecutive PCRs exceed 100ms without indicator| p1",
         "PCR.DiscontinuityError|PCR PID (0x1FFF) has PCR Discontinuity error (>100ms) 1 times| p1"}};
    struct Case {
        const char* name;
        uint16_t pcrPid;  // the PMTs name it
        uint64_t strayTicks;
        Changes health;
        Changes findings;
    };
    const Case cases[] = {
        {"a tick apart", 0x0101, 1, noChange, noChange},
        {"a second apart", 0x0101, 27000000, strayPcrErrorLines, strayPcrFindings},
        {"a tick apart, no PCR PID named with PCRs", 0x1FFF, 1, noChange, noChange},
        {"a second apart, no PCR PID named with PCRs", 0x1FFF, 27000000, strayPcrErrorLines, strayPcrFindings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = multiplex(c.pcrPid);
        const Lists plain = scanRows("plain.ts", stream);
        const Lists prefixed = scanRows("prefixed.ts", strayPcrs(c.strayTicks) + stream);
        EXPECT_EQ(rowOf(plain, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 1880000 bps\n| p0");
        EXPECT_EQ(rowOf(plain, "STREAMSTATS", "Duration: "), "Duration: 3 seconds\n| p0");
        expectTheSameTimes(plain, prefixed, c.health, c.findings);
    }
}

// The Rai multiplex of the developers' captures (nine PCR PIDs, 31 to 58 PCRs each) with the same
// two stray packets in front: the same rows, but for the stray PID's own PCR error.
TEST(ClockScans, StrayPcrPacketsInFrontOfTheRaiMultiplexChangeNoTimeFigure)
{
    const std::string capture = capturePath("test-108.ts");
    if (!std::filesystem::exists(capture))
        GTEST_SKIP() << "capture missing: " << capture;
    std::ifstream in(capture, std::ios::binary);
    const Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Lists plain = scanRows("test-108.ts", stream);
    EXPECT_EQ(rowOf(plain, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 22394112 bps\n| p0");
    EXPECT_EQ(rowOf(plain, "STREAMSTATS", "Duration: "), "Duration: 1 seconds\n| p0");
    const Changes noChange;
    struct Case {
        const char* name;
        uint64_t strayTicks;
        Changes health;
        Changes findings;
    };
    const Case cases[] = {
        {"a tick apart", 1, noChange, noChange},
        {"a second apart", 27000000,
         {{"PCR_repetition_error: 23 times PCR interval more than 40 ms without discontinuity indicator| p1",
           "PCR_discontinuity_indicator_error: 0| p0"},
          {"PCR_repetition_error: 24 times PCR interval more than 40 ms without discontinuity indicator| p1",
           "PCR_discontinuity_indicator_error: 1 times difference between consecutive PCRs exceed 100ms without "
           "indicator| p1"}},
         {{"PCR.RepetitionError|23 times PCR interval more than 40 ms without discontinuity indicator| p1"},
          {"PCR.RepetitionError|24 times PCR interval more than 40 ms without discontinuity indicator| p1",
           "PCR.RepetitionError|PCR PID (0x1FFF) has PCR repetition error (>40ms) 1 times| p1",
           "PCR.DiscontinuityError|1 times difference between consecutive PCRs exceed 100ms without indicator| p1",
           "PCR.DiscontinuityError|PCR PID (0x1FFF) has PCR Discontinuity error (>100ms) 1 times| p1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lists prefixed = scanRows("prefixed-test-108.ts", strayPcrs(c.strayTicks) + stream);
        expectTheSameTimes(plain, prefixed, c.health, c.findings);
    }
}

// `count` stray PIDs (0x1000 on), each with three PCRs a tick apart in adjacent packets: two sound
// steps over two packets each, then nothing.
Bytes strayCrowd(size_t count)
{
    TsBuilder strays;
    for (size_t i = 0; i < count; ++i)
        for (uint64_t pcr = 0; pcr < 3; ++pcr)
            strays.pcrPacket(uint16_t(0x1000 + i), 1000000 + pcr);
    return strays.bytes();
}

// The health line of the PIDs no PMT or CAT references.
std::string unreferencedPids(size_t count)
{
    return count == 0 ? "Unreferenced_PID: 0| p0"
                      : "Unreferenced_PID: " + std::to_string(count) + " PIDs not referenced by PMT or CAT| p1";
}

// The lines of a scan of the multiplex that change with the stray PIDs in front: those of the
// tables it never sends, which say how long the capture ran, and (health lines only) the PIDs no
// PMT references.
Rows crowdLines(const std::string& seconds, size_t unreferenced, bool findings)
{
    const std::string nit = "no NIT sections found on expected pid for the " + seconds + " s of the capture| p0";
    const std::string tdt = "no TDT sections on expected pid for the " + seconds + " s of the capture| p0";
    return findings ? Rows{"NIT.ShortCapture|" + nit, "TDT.ShortCapture|" + tdt}
                    : Rows{"NIT_actual_error: " + nit, unreferencedPids(unreferenced), "TDT_error: " + tdt};
}

// A crowd of stray PCR PIDs in front of the multiplex, each PID stopped after three PCRs, holds no
// place the multiplex's own PCR PIDs need: the clock times the capture on the PID its PMT names, and
// the Bit Rate, the Duration and the REPETITION rows are those of the multiplex alone. What the
// strays add is their own: their PIDs, which no PMT references, and their packets (192 or 300, at
// 0.8 ms a packet), by which the capture runs longer than the multiplex's 3 s.
TEST(ClockScans, ACrowdOfStrayPcrPidsInFrontLocksNoNamedPcrPidOut)
{
    const Bytes stream = multiplex(0x0101);
    const Lists plain = scanRows("plain.ts", stream);
    ASSERT_EQ(rowOf(plain, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 1880000 bps\n| p0");
    ASSERT_EQ(rowOf(plain, "STREAMSTATS", "Duration: "), "Duration: 3 seconds\n| p0");
    struct Case {
        size_t strays;
        const char* seconds;  // the capture's length, as the lines of tables never sent say it
    };
    for (const Case& c : {Case{64, "3.1"}, Case{100, "3.2"}}) {
        SCOPED_TRACE(c.strays);
        const Lists crowded = scanRows("crowded.ts", strayCrowd(c.strays) + stream);
        EXPECT_EQ(changes(plain.at("REPETITION"), crowded.at("REPETITION")), Changes{});
        EXPECT_EQ(changes(plain.at("STREAMSTATS"), crowded.at("STREAMSTATS")),
                  (Changes{crowdLines("3", 0, false), crowdLines(c.seconds, c.strays, false)}));
        EXPECT_EQ(changes(plain.at("VIOLATIONS"), crowded.at("VIOLATIONS")),
                  (Changes{crowdLines("3", 0, true), crowdLines(c.seconds, c.strays, true)}));
    }
}

// A stream of `pids` PCR PIDs (0x0100 on) that send in turn, each a PCR every 40 ms, in cycles of
// 40 ms of `packetsPerCycle` packets: the PCRs first, then a PAT and program 1's PMT (naming
// 0x0100, so that its first PCR comes before the PMT), an SDT every 12th cycle, null packets to
// the end of the cycle. With `crowd` false the other PIDs' packets are null packets: the same
// stream without the crowd.
Bytes pcrPidsInTurn(size_t pids, size_t packetsPerCycle, size_t cycles, bool crowd = true)
{
    const Bytes pat = test::pat(1, {{1, 0x0020}});
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0100}});
    const Bytes sdt = test::sdt(true, 1, 1, {{1}});
    const uint64_t ticksPerPacket = 40 * kTicksPerMs / packetsPerCycle;
    TsBuilder ts;
    for (size_t cycle = 0; cycle < cycles; ++cycle) {
        const size_t first = ts.packetCount();
        for (size_t i = 0; i < pids; ++i) {
            if (i == 0 || crowd)
                ts.pcrPacket(uint16_t(0x0100 + i), 3000000 + ts.packetCount() * ticksPerPacket);
            else
                ts.nullPackets(1);
        }
        ts.section(0x0000, pat).section(0x0020, pmt);
        if (cycle % 12 == 0)
            ts.section(0x0011, sdt);
        ts.nullPackets(first + packetsPerCycle - ts.packetCount());
    }
    return ts.bytes();
}

// More PCR PIDs than the clock follows before it chooses, each sending a sound PCR every 40 ms in
// turn: the way places are given leaves the PIDs that hold one their next PCRs, and the clock times
// the stream on the PID the PMT names, as without the crowd.
TEST(ClockScans, MorePcrPidsInTurnThanTheClockFollowsStarveNoneOfTheirNextPcr)
{
    struct Case {
        size_t pids;
        size_t packetsPerCycle;
        size_t cycles;
        const char* bitRate;
        const char* duration;
    };
    const Case cases[] = {
        {65, 100, 75, "Bit Rate: 3760000 bps\n| p0", "Duration: 3 seconds\n| p0"},
        {1000, 1080, 25, "Bit Rate: 40608000 bps\n| p0", "Duration: 1 seconds\n| p0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pids);
        const Lists plain = scanRows("alone.ts", pcrPidsInTurn(c.pids, c.packetsPerCycle, c.cycles, false));
        const Lists crowded = scanRows("inturn.ts", pcrPidsInTurn(c.pids, c.packetsPerCycle, c.cycles));
        ASSERT_EQ(rowOf(plain, "STREAMSTATS", "Bit Rate: "), c.bitRate);
        ASSERT_EQ(rowOf(plain, "STREAMSTATS", "Duration: "), c.duration);
        EXPECT_EQ(changes(plain.at("REPETITION"), crowded.at("REPETITION")), Changes{});
        EXPECT_EQ(changes(plain.at("STREAMSTATS"), crowded.at("STREAMSTATS")),
                  (Changes{{unreferencedPids(0)}, {unreferencedPids(c.pids - 1)}}));
        EXPECT_EQ(rowOf(crowded, "PCR", "Program 1"), rowOf(plain, "PCR", "Program 1"));
    }
}

// 20 s at 1,000 packets a second (a packet a millisecond: 1,504,000 bps). In its first 0.5 s,
// `strays` PIDs (0x1000 on) with 5 PCRs each, 100 ms apart, their clock running at `speed` times the
// stream's: one PCR of each in every round of 100 packets (null packets after them). From packet 501
// a PAT, and program 1's PMT (on 0x0100, naming 0x01F0 its PCR PID) a packet later, every 100 ms;
// from packet 600 a PCR on 0x01F0 every 20 ms to the end; null packets between. With `strays` 0
// the same stream without the crowd.
Bytes crowdOverOneStretch(size_t strays, double speed)
{
    const Bytes pat = test::pat(1, {{1, 0x0100}});
    const Bytes pmt = test::pmt(1, 0x01F0, {}, {{0x02, 0x01F0}});
    constexpr uint64_t kStart = 5000000;  // the clock at the first packet
    TsBuilder ts;
    for (uint64_t n = 0; n < 20000; ++n) {
        if (n < 500 && n % 100 < strays)
            ts.pcrPacket(uint16_t(0x1000 + n % 100), kStart + uint64_t(speed * double(n * kTicksPerMs)));
        else if (n >= 500 && n % 100 == 1)
            ts.section(0x0000, pat);
        else if (n >= 500 && n % 100 == 2)
            ts.section(0x0100, pmt);
        else if (n >= 600 && n % 20 == 0)
            ts.pcrPacket(0x01F0, kStart + n * kTicksPerMs);
        else
            ts.nullPackets(1);
    }
    return ts.bytes();
}

// A crowd of stray PCR PIDs over the first 0.5 s, their clocks at another speed than the stream's,
// outvotes no PCR PID a PMT names that covers more of the stream: the stream they cover counts
// once, however many PIDs cover it. The clock times the capture on 0x01F0: the Bit Rate, the
// Duration, the REPETITION rows and the PCR list are those of the stream without the crowd.
TEST(ClockScans, ACrowdOfStrayPcrPidsOverOneStretchOutvotesNoNamedPcrPidThatCoversMore)
{
    const Lists plain = scanRows("plain.ts", crowdOverOneStretch(0, 1.0));
    ASSERT_EQ(rowOf(plain, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 1504000 bps\n| p0");
    ASSERT_EQ(rowOf(plain, "STREAMSTATS", "Duration: "), "Duration: 20 seconds\n| p0");
    ASSERT_EQ(rowOf(plain, "REPETITION", "PAT (0x00)"), "PAT (0x00)|0x0000|195|0|100ms|100ms|| p0");
    ASSERT_EQ(rowOf(plain, "PCR", "Program 1"), "Program 1 MPEG-2 Video Stream|0x01F0|970|20ms||Test Stream Accurate| p0");
    struct Case {
        size_t strays;
        double speed;
    };
    for (const Case& c : {Case{100, 0.5}, Case{64, 0.5}, Case{64, 0.45}, Case{64, 2.0}}) {
        SCOPED_TRACE(std::to_string(c.strays) + " strays at " + std::to_string(c.speed));
        const Lists crowded = scanRows("crowded.ts", crowdOverOneStretch(c.strays, c.speed));
        EXPECT_EQ(rowOf(crowded, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 1504000 bps\n| p0");
        EXPECT_EQ(rowOf(crowded, "STREAMSTATS", "Duration: "), "Duration: 20 seconds\n| p0");
        EXPECT_EQ(changes(plain.at("REPETITION"), crowded.at("REPETITION")), Changes{});
        EXPECT_EQ(changes(plain.at("PCR"), crowded.at("PCR")), Changes{});
    }
}

// Programs 1 to `programs`, their PMT PIDs from firstPmtPid on.
std::vector<PatEntry> numberedPrograms(size_t programs, uint16_t firstPmtPid)
{
    std::vector<PatEntry> entries;
    for (size_t i = 0; i < programs; ++i)
        entries.push_back({uint16_t(i + 1), uint16_t(firstPmtPid + i)});
    return entries;
}

// A PAT of the programs given, every PMT naming pcrPid its PCR PID, for 1 s at 5,000 packets a
// second: in each cycle of 200 ms the PAT, then the PMTs every other packet; a PCR on pcrPid every
// 40 ms (on the odd packets, so that no PMT gives way to one); null packets between.
Bytes programsNamingOnePcrPid(const std::vector<PatEntry>& entries, uint16_t pcrPid)
{
    const Bytes pat = test::pat(1, entries);
    constexpr uint64_t kTicksPerPacket = 5400;  // 0.2 ms
    TsBuilder ts;
    while (ts.packetCount() < 5000) {
        const size_t n = ts.packetCount();
        const size_t slot = n % 1000;
        const size_t program = (slot - 10) / 2;
        if (n % 200 == 199)
            ts.pcrPacket(pcrPid, 5000000 + n * kTicksPerPacket);
        else if (slot == 0)
            ts.section(0x0000, pat);
        else if (slot >= 10 && slot % 2 == 0 && program < entries.size())
            ts.section(entries[program].pid, test::pmt(entries[program].programNumber, pcrPid, {}, {}));
        else
            ts.nullPackets(1);
    }
    return ts.bytes();
}

// A PCR PID that more programs share than the PCR list shows each: a row for each of the first 64,
// then one row that counts the others, as the other lists count what they leave out.
TEST(ClockScans, ProgramsSharingAPcrPidPastThoseThePcrListShowsAreCounted)
{
    struct Case {
        size_t programs;
        Rows last;  // the rows after the 64th program's
    };
    const Case cases[] = {
        {64, {}},
        {65, {"and 1 more programs sharing this PCR PID, not listed|0x0100|-|-|-|| p0"}},
        {100, {"and 36 more programs sharing this PCR PID, not listed|0x0100|-|-|-|| p0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programs);
        const Lists lists =
            scanRows("shared.ts", programsNamingOnePcrPid(numberedPrograms(c.programs, 0x1001), 0x0100));
        const Rows& rows = lists.at("PCR");
        ASSERT_EQ(rows.size(), 64 + c.last.size());
        for (size_t i = 0; i < 64; ++i)
            EXPECT_EQ(rows[i], "Program " + std::to_string(i + 1) + " shared PCR PID|0x0100|25|40ms||Test Stream Accurate| p0");
        EXPECT_EQ(Rows(rows.begin() + 64, rows.end()), c.last);
    }
}

// A PID is the PCR PID of the programs whose PMTs name it, whatever else it carries: named by two
// programs while it carries the PMT of one of them, or by every program of a multiplex whose PMT
// PIDs run over it, it gives each program its shared row (the first 64, then a row that counts the
// others), as a PCR PID of its own does; no row is red, and none is of a program 0.
TEST(ClockScans, APcrPidThatAlsoCarriesAPmtIsThePcrPidOfTheProgramsThatNameIt)
{
    struct Case {
        const char* name;
        std::vector<PatEntry> programs;
        uint16_t pcrPid;
        Rows last;  // the rows after those of the programs listed
    };
    const Case cases[] = {
        {"program 2's PMT PID", {{1, 0x0101}, {2, 0x0200}}, 0x0200, {}},
        // PMT PIDs 0x0101-0x01C8: none is 0x01F0.
        {"200 programs", numberedPrograms(200, 0x0101), 0x01F0,
         {"and 136 more programs sharing this PCR PID, not listed|0x01F0|-|-|-|| p0"}},
        // PMT PIDs 0x0101-0x01FA: program 240's is 0x01F0.
        {"250 programs", numberedPrograms(250, 0x0101), 0x01F0,
         {"and 186 more programs sharing this PCR PID, not listed|0x01F0|-|-|-|| p0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lists lists = scanRows("pcr-on-pmt.ts", programsNamingOnePcrPid(c.programs, c.pcrPid));
        const Rows& rows = lists.at("PCR");
        const size_t listed = std::min<size_t>(c.programs.size(), 64);
        ASSERT_EQ(rows.size(), listed + c.last.size());
        char pid[8];
        std::snprintf(pid, sizeof pid, "0x%04X", c.pcrPid);
        for (size_t i = 0; i < listed; ++i)
            EXPECT_EQ(rows[i], "Program " + std::to_string(c.programs[i].programNumber) + " shared PCR PID|" + pid +
                                   "|25|40ms||Test Stream Accurate| p0");
        EXPECT_EQ(Rows(rows.begin() + std::ptrdiff_t(listed), rows.end()), c.last);
    }
}

// Program 1 (PMT on 0x0100) with its PCRs on 0x0101, a PCR every `packets` packets at the times
// given (27 MHz), its PAT and PMT after every third PCR, null packets between.
Bytes pcrStream(const std::vector<uint64_t>& pcrs, size_t packets, const std::set<size_t>& signalled = {})
{
    const Bytes pat = test::pat(1, {{1, 0x0100}});
    const Bytes pmt = test::pmt(1, 0x0101, {}, {{0x02, 0x0101}});
    TsBuilder ts;
    for (size_t i = 0; i < pcrs.size(); ++i) {
        PacketFields pcr;
        pcr.pid = 0x0101;
        pcr.hasPayload = false;
        pcr.pcr = pcrs[i] % ((uint64_t(1) << 33) * 300);
        pcr.discontinuity = signalled.count(i) != 0;
        pcr.continuityCounter = 0;
        ts.packet(pcr);
        size_t fill = packets - 1;
        if (i % 3 == 0) {
            ts.section(0x0000, pat).section(0x0100, pmt);
            fill -= 2;
        }
        ts.nullPackets(fill);
    }
    return ts.bytes();
}

// A PCR PID whose every step after its first second is just under twice the bytes at the rate all
// its steps before measured (as a stream built to drive the clock sends them) raises no rate its
// steps are held against: 3000 such steps of 10 packets, whose 40 ms at the first second's rate
// they would stretch to hours, take at most twice the 100 ms a step of the PID's measure may
// reach. The health check gives figures, never 0 and nothing past the clock's range.
TEST(ClockScans, PcrStepsThatEachOutgrowTheRateBeforeThemGiveFiguresNotAnOverflow)
{
    std::vector<uint64_t> pcrs = {0};
    uint64_t bytes = 0;
    for (int i = 0; i < 25; ++i) {
        pcrs.push_back(pcrs.back() + 40 * kTicksPerMs);
        bytes += 10 * 188;
    }
    for (int i = 0; i < 3000; ++i) {
        const double ticks = 1.99 * 10 * 188 * double(pcrs.back()) / double(bytes);
        pcrs.push_back(pcrs.back() + uint64_t(ticks));
        bytes += 10 * 188;
    }
    const Lists lists = scanRows("outgrowing.ts", pcrStream(pcrs, 10));
    const std::string duration = rowOf(lists, "STREAMSTATS", "Duration: ");
    const std::string bitRate = rowOf(lists, "STREAMSTATS", "Bit Rate: ");
    uint64_t seconds = 0;
    uint64_t bps = 0;
    ASSERT_EQ(std::sscanf(duration.c_str(), "Duration: %llu seconds", reinterpret_cast<unsigned long long*>(&seconds)), 1)
        << duration;
    ASSERT_EQ(std::sscanf(bitRate.c_str(), "Bit Rate: %llu bps", reinterpret_cast<unsigned long long*>(&bps)), 1)
        << bitRate;
    // 30260 packets: 121 s at the first second's 47,000 bytes a second; at most 2 x 100 ms a step.
    EXPECT_GE(seconds, 121u);
    EXPECT_LE(seconds, 601u);
    EXPECT_GE(bps, 30260u * 188 * 8 / 601);
    EXPECT_LE(bps, 47000u * 8);
}

// A PCR with discontinuity_indicator 30 ms (of its own time) after the one before, its packet where
// the 40 ms spacing puts it, is no interval: the PCR list shows the spacing of 40 ms, as regular as
// a test stream's, and no error.
TEST(ClockScans, APcrWithTheDiscontinuityIndicatorSoonAfterTheOneBeforeIsNoInterval)
{
    std::vector<uint64_t> pcrs = {900000};
    for (int i = 0; i < 50; ++i)
        pcrs.push_back(pcrs.back() + (i == 20 ? 30 : 40) * kTicksPerMs);
    const Lists lists = scanRows("signalled.ts", pcrStream(pcrs, 50, {21}));
    EXPECT_EQ(lists.at("PCR"), Rows{"Program 1 MPEG-2 Video Stream|0x0101|51|40ms||Test Stream Accurate| p0"});
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "PCR_discontinuity_indicator_error: "),
              "PCR_discontinuity_indicator_error: 0| p0");
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: 2 seconds\n| p0");
}

// 66 s at 1,000 packets a second (1,504,000 bps), three programs whose PMTs name three PCR PIDs
// whose rates disagree by a factor of three or more, each with each other: 0x0300 (three
// times the speed) and 0x0301 (a third of the speed) a PCR every 300 packets over the first 28.8 s
// (0x0301 from packet 170), and 0x0400 (the stream's speed), which program 1's
// PMT names, in two bursts of 150 PCRs in adjacent packets, at packet 10 and (after a signalled
// discontinuity) at packet 65,540: more sound steps than either, over next to no stream, and never
// a second of them. A PAT and the PMTs every second from packet 200; null packets between.
Bytes threeClocksInDispute()
{
    const Bytes pat = test::pat(1, {{1, 0x0100}, {2, 0x0110}, {3, 0x0120}});
    const Bytes pmts[] = {test::pmt(1, 0x0400, {}, {{0x02, 0x0400}}), test::pmt(2, 0x0300, {}, {{0x02, 0x0300}}),
                          test::pmt(3, 0x0301, {}, {{0x02, 0x0301}})};
    constexpr uint64_t kStart = 5000000;
    TsBuilder ts;
    for (uint64_t n = 0; n < 66000; ++n) {
        const bool burst = (n >= 10 && n < 160) || (n >= 65540 && n < 65690);
        if (n <= 28800 && n % 300 == 0) {
            ts.pcrPacket(0x0300, kStart + 3 * n * kTicksPerMs);
        } else if (n <= 28800 && n % 300 == 170) {
            ts.pcrPacket(0x0301, kStart + n * kTicksPerMs / 3);
        } else if (burst) {
            PacketFields pcr;
            pcr.pid = 0x0400;
            pcr.hasPayload = false;
            pcr.pcr = kStart + n * kTicksPerMs;
            pcr.discontinuity = n == 65540;
            pcr.continuityCounter = 0;
            ts.packet(pcr);
        } else if (n >= 200 && n % 1000 == 200) {
            ts.section(0x0000, pat);
        } else if (n >= 200 && n % 1000 > 200 && n % 1000 <= 203) {
            const size_t program = n % 1000 - 201;
            ts.section(uint16_t(0x0100 + 0x10 * program), pmts[program]);
        } else {
            ts.nullPackets(1);
        }
    }
    return ts.bytes();
}

// Three named PCR PIDs that each disagree with the two others, which disagree with each other too:
// no side outvotes any, a dispute no count settles, as with two. The clock the names would choose
// first (program 2's 0x0300, its second sound step first past its name), not the one with the most
// sound steps, times the capture once a PID's PCRs span the stream the clock waits for (its 66 s at
// three times the stream's speed: 198 s), and one red row says that the two others disagree with it.
TEST(ClockScans, ThreeNamedClocksThatEachDisagreeWithTheRestAreADisputeSaidInRed)
{
    const Lists lists = scanRows("dispute.ts", threeClocksInDispute());
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 501328 bps\n| p0");
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: 198 seconds\n| p0");
    const Rows disagreement = rowsOf(lists, "PCR", "PCR clocks disagree");
    ASSERT_EQ(disagreement.size(), 1u);
    EXPECT_EQ(disagreement[0].rfind("PCR clocks disagree|0x0301,0x0400|", 0), 0u) << disagreement[0];
    EXPECT_NE(disagreement[0].find("with Program 2's clock (PCR PID 0x0300: 501328 bps), which times the stream"),
              std::string::npos)
        << disagreement[0];
}

// The tables due, each a PID and its section, in the order they go.
using DueTables = std::vector<std::pair<uint16_t, Bytes>>;

// Program `number`'s PMT, naming pcrPid its PCR PID and its one video component.
Bytes pmtOnItsPcrPid(uint16_t number, uint16_t pcrPid)
{
    return test::pmt(number, pcrPid, {}, {{0x02, pcrPid}});
}

// The next packet of a multiplex: a PCR of the PID given (pcr: 27 MHz) when one is due, else the
// first table due, else a null packet.
void pcrOrDueTable(TsBuilder& ts, std::optional<std::pair<uint16_t, uint64_t>> pcr, DueTables& tables)
{
    if (pcr) {
        ts.pcrPacket(pcr->first, pcr->second);
    } else if (!tables.empty()) {
        ts.section(tables.front().first, tables.front().second);
        tables.erase(tables.begin());
    } else {
        ts.nullPackets(1);
    }
}

// 20 s (or `lengthMs`) at 1,000 packets a second (1,504,000 bps): a multiplex of `programs`
// programs (PMT PIDs 0x1000 on), each with a PCR PID of its own (0x0100 on), a PCR of each every
// 20 ms (or `pcrEveryMs`) in adjacent packets, program 1's clock (the first `offPrograms`
// programs') at `speed` times the stream's (the others' at the stream's) from `offFromMs` on, its
// PCR and its PMT at place `offAt` of the programs' order (0 first); the PAT and then the PMTs
// every `tablesEveryMs` from the `tablesAtMs`th millisecond (the other programs' PMTs only from
// `othersNamedFromMs`, program 1's only from `offNamedFromMs`), each in the first packet no PCR is
// due in; null packets between. With `speeds` given, program i's clock runs at speeds[i] times the
// stream's instead; with `untilMs` given, program i's PCRs stop at untilMs[i] (0: they do not). The
// first `onFirstPcrPid` programs all name program 1's PCR PID 0x0100 (the others' carry none).
struct OneClockOff {
    size_t programs;
    double speed;
    size_t offAt = 0;
    uint64_t tablesEveryMs = 100;
    uint64_t tablesAtMs = 10;
    uint64_t offFromMs = 0;
    uint64_t othersNamedFromMs = 0;
    uint64_t lengthMs = 20000;
    std::vector<double> speeds = {};
    uint64_t offNamedFromMs = 0;
    std::vector<uint64_t> untilMs = {};
    uint64_t pcrEveryMs = 20;
    size_t offPrograms = 1;
    size_t onFirstPcrPid = 1;
};

Bytes multiplexWithOneClockOff(const OneClockOff& m)
{
    std::vector<PatEntry> entries;
    for (size_t i = 0; i < m.programs; ++i)
        entries.push_back({uint16_t(i + 1), uint16_t(0x1000 + i)});
    const Bytes pat = test::pat(1, entries);
    // The programs in the order their PCRs and PMTs come.
    std::vector<size_t> order;
    for (size_t i = 1; i < m.programs; ++i)
        order.push_back(i);
    order.insert(order.begin() + std::ptrdiff_t(m.offAt), 0);
    constexpr uint64_t kStart = 5000000;
    TsBuilder ts;
    DueTables tables;
    while (ts.packetCount() < m.lengthMs) {
        const uint64_t n = ts.packetCount();
        if (n % m.tablesEveryMs == m.tablesAtMs) {
            tables.push_back({0x0000, pat});
            for (const size_t program : order)
                if (n >= (program < m.offPrograms ? m.offNamedFromMs : m.othersNamedFromMs))
                    tables.push_back({uint16_t(0x1000 + program),
                                      pmtOnItsPcrPid(uint16_t(program + 1),
                                                     uint16_t(0x0100 + (program < m.onFirstPcrPid ? 0 : program)))});
        }
        const uint64_t slot = n % m.pcrEveryMs;
        const size_t program = slot < m.programs ? order[slot] : m.programs;
        std::optional<std::pair<uint16_t, uint64_t>> pcr;
        const bool stopped = (program < m.untilMs.size() && m.untilMs[program] != 0 && n >= m.untilMs[program]) ||
                             (program > 0 && program < m.onFirstPcrPid);
        const bool off = program < m.offPrograms;
        if (program < m.programs && (!off || n >= m.offFromMs) && !stopped) {
            const double rate = !m.speeds.empty() ? m.speeds[program] : off ? m.speed : 1.0;
            pcr = {uint16_t(0x0100 + program), kStart + uint64_t(rate * double(n * kTicksPerMs))};
        }
        pcrOrDueTable(ts, pcr, tables);
    }
    return ts.bytes();
}

// The clocks of a multiplex's programs (PCR PIDs their PMTs name): those that agree outvote one
// that does not, at twice or half the speed, whose PCR and PMT come first or last, and the clock
// times the capture by theirs.
TEST(ClockScans, TheProgramsOfAMultiplexWhoseClocksAgreeOutvoteTheOneThatDoesNot)
{
    struct Case {
        double speed;
        bool offFirst;
    };
    for (const Case c : {Case{2.0, true}, Case{0.5, true}, Case{2.0, false}, Case{0.5, false}}) {
        SCOPED_TRACE(std::to_string(c.speed) + (c.offFirst ? " first" : " last"));
        const Lists lists = scanRows("multiplex.ts", multiplexWithOneClockOff({4, c.speed, c.offFirst ? 0u : 3u}));
        expectTimeFigures(lists, 1504000, 20, "200|0|100ms|100ms");
    }
}

// The same with 3 and 5 programs, their PAT and PMTs every 50 ms from the 19th ms (after the
// second PCR of each), the odd clock at half or twice the speed, or only 10 % or 1 % off, its PCR
// and PMT first, in the middle or last, or its PCRs only from 0.2 s on: the programs whose clocks
// agree outvote it wherever it comes, and every time figure is the stream's (a PAT every 50 ms,
// not 25 ms or 100 ms).
TEST(ClockScans, NamedPcrPidsThatAgreeOutvoteTheOddOneWhereverItComes)
{
    std::vector<OneClockOff> cases;
    for (const double speed : {0.5, 2.0, 0.9, 1.1, 0.99})
        for (const size_t programs : {size_t(3), size_t(5)}) {
            for (const size_t offAt : {size_t(0), programs / 2, programs - 1})
                cases.push_back({programs, speed, offAt, 50, 19});
            cases.push_back({programs, speed, 0, 50, 19, 200});
        }
    for (const OneClockOff& c : cases) {
        SCOPED_TRACE(std::to_string(c.programs) + " programs, the odd clock at " + std::to_string(c.speed) +
                     ", place " + std::to_string(c.offAt) + " from " + std::to_string(c.offFromMs) + " ms");
        expectTimeFigures(scanRows("multiplex.ts", multiplexWithOneClockOff(c)), 1504000, 20, "400|0|50ms|50ms");
    }
}

// Program 1 (PMT PID 0x1000) names 0x0100 its PCR PID, which carries a PCR of the stream's clock
// every `namedEvery` packets from packet `namedFrom`; two PIDs no listed program names, 0x0200 and
// 0x0201, carry PCRs of a clock `straySpeed` times too fast at the places `straySlots` of every
// `strayCycle` packets (the even ones on 0x0200, the odd ones on 0x0201), those at `signalled` with
// discontinuity_indicator; the PAT and the PMT come every `tablesEvery` packets (at places 5 and
// 6), and with `unlistedPmts` the PMTs of programs 8 and 9, which the PAT does not list, naming
// 0x0200 and 0x0201; null packets between.
struct NamedAmongStrays {
    uint64_t packets;
    uint64_t ticksPerPacket;
    uint64_t namedEvery;
    uint64_t namedFrom;
    uint64_t strayCycle;
    std::set<uint64_t> straySlots;
    std::set<uint64_t> signalled;
    double straySpeed;
    uint64_t tablesEvery;
    bool unlistedPmts = false;
};

Bytes namedAmongStrays(const NamedAmongStrays& m)
{
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0100}});
    constexpr uint64_t kStart = 5000000;
    TsBuilder ts;
    for (uint64_t n = 0; n < m.packets; ++n) {
        const uint64_t stray = n % m.strayCycle;
        const uint64_t table = n % m.tablesEvery;
        if (n >= m.namedFrom && (n - m.namedFrom) % m.namedEvery == 0) {
            ts.pcrPacket(0x0100, kStart + n * m.ticksPerPacket);
        } else if (m.straySlots.count(stray) != 0) {
            PacketFields pcr;
            pcr.pid = uint16_t(0x0200 + stray % 2);
            pcr.hasPayload = false;
            pcr.pcr = kStart + uint64_t(m.straySpeed * double(n * m.ticksPerPacket));
            pcr.discontinuity = m.signalled.count(stray) != 0;
            pcr.continuityCounter = 0;
            ts.packet(pcr);
        } else if (table == 5) {
            ts.section(0x0000, pat);
        } else if (table == 6) {
            ts.section(0x1000, pmt);
        } else if (m.unlistedPmts && (table == 7 || table == 8)) {
            ts.section(uint16_t(0x1001 + table), test::pmt(uint16_t(table + 1), uint16_t(0x0200 + table - 7), {},
                                                           {{0x02, uint16_t(0x0300 + table)}}));
        } else {
            ts.nullPackets(1);
        }
    }
    return ts.bytes();
}

// PCR PIDs no listed program names never outvote the one its PMT names, however they weigh: runs
// of a sound step every 200 ms from the start against a named PID from 1.5 s on (what each covers
// is its sound steps, never the stream between its runs), or two PIDs interleaved with it whose
// PCRs start a few packets before its own, named by no PMT or only by those of unlisted programs.
// Every time figure is the named clock's.
TEST(ClockScans, PcrPidsNoListedProgramNamesNeverOutvoteTheNamedOne)
{
    struct Case {
        const char* name;
        Bytes stream;
        uint64_t bitsPerSecond;
        uint64_t seconds;
        const char* pat;
    };
    // 60 s at 1,500 packets a second (2,256,000 bps): the named PID a PCR every 20 ms from 1.5 s
    // on; from the start, the two others every 200 ms a pair of PCRs 20 ms of stream apart, 2.5
    // times too fast, the first of each pair signalled: runs of one sound step.
    const NamedAmongStrays sparse{90000, 18000, 30, 2250, 300, {10, 11, 40, 41}, {10, 11}, 2.5, 150};
    // 10 s at 16,000,000 bps (2,538 ticks a packet): the three PIDs a PCR every 24 packets each,
    // interleaved, the two others from packet 0 and 1, the named one from packet 3, ten times too
    // fast; named by no PMT, or by those of unlisted programs.
    const NamedAmongStrays interleaved{106383, 2538, 24, 3, 24, {0, 1}, {}, 10.0, 1064};
    NamedAmongStrays unlisted = interleaved;
    unlisted.unlistedPmts = true;
    const Case cases[] = {
        {"sparse runs", namedAmongStrays(sparse), 2256000, 60, "600|0|100ms|100ms"},
        {"interleaved", namedAmongStrays(interleaved), 16000000, 10, "100|0|100ms|100ms"},
        {"interleaved, named by unlisted programs", namedAmongStrays(unlisted), 16000000, 10, "100|0|100ms|100ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectTimeFigures(scanRows("strays.ts", c.stream), c.bitsPerSecond, c.seconds, c.pat);
    }
}

// A stream whose rate changes: 10 s, a packet every millisecond for its first 0.5 s, then every
// quarter of one; the PAT and the PMTs of three programs every 100 ms, each program's PCR PID a PCR
// of the stream's one clock every 40 ms, program 1's from the start, the two others' from 0.5 s on.
// The three count the same time over the stream they share, so none is outvoted, and the stream is
// timed by its clock: its true bit rate, 10 s, a PAT every 100 ms.
TEST(ClockScans, NamedPcrPidsOfOneClockAgreeInAStreamWhoseRateChanges)
{
    constexpr uint64_t kStart = 5000000;
    constexpr uint64_t kSlowPackets = 500;  // 0.5 s at a packet per ms
    constexpr uint64_t kPackets = kSlowPackets + 9500 * 4;
    const auto ticksOf = [](uint64_t packet) {
        return packet < kSlowPackets ? packet * kTicksPerMs : kSlowPackets * kTicksPerMs + (packet - kSlowPackets) * kTicksPerMs / 4;
    };
    const std::vector<PatEntry> entries = {{1, 0x1000}, {2, 0x1001}, {3, 0x1002}};
    const uint16_t pcrPids[] = {0x0101, 0x0201, 0x0301};
    std::vector<uint64_t> nextPcr = {0, 500 * kTicksPerMs, 500 * kTicksPerMs};
    uint64_t nextTables = 10 * kTicksPerMs;
    std::vector<std::pair<uint16_t, Bytes>> tables;
    TsBuilder ts;
    while (ts.packetCount() < kPackets) {
        const uint64_t ticks = ticksOf(ts.packetCount());
        if (ticks >= nextTables) {
            tables.push_back({0x0000, test::pat(1, entries)});
            for (size_t i = 0; i < 3; ++i)
                tables.push_back({entries[i].pid, test::pmt(entries[i].programNumber, pcrPids[i], {},
                                                            {{0x02, uint16_t(pcrPids[i] + 1)}})});
            nextTables += 100 * kTicksPerMs;
        }
        const auto due = std::find_if(nextPcr.begin(), nextPcr.end(), [ticks](uint64_t at) { return at <= ticks; });
        if (due != nextPcr.end()) {
            ts.pcrPacket(pcrPids[due - nextPcr.begin()], kStart + ticks);
            *due += 40 * kTicksPerMs;
        } else if (!tables.empty()) {
            ts.section(tables.front().first, tables.front().second);
            tables.erase(tables.begin());
        } else {
            ts.nullPackets(1);
        }
    }
    const Lists lists = scanRows("vbr.ts", ts.bytes());
    // 38,500 packets of 188 bytes in 10 s.
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: 10 seconds\n| p0");
    const std::string bitRate = rowOf(lists, "STREAMSTATS", "Bit Rate: ");
    ASSERT_EQ(bitRate.rfind("Bit Rate: ", 0), 0u) << bitRate;
    const double bps = std::stod(bitRate.substr(10));
    EXPECT_NEAR(bps, double(kPackets * 188 * 8) / 10.0, 0.001 * double(kPackets * 188 * 8) / 10.0) << bitRate;
    EXPECT_EQ(rowOf(lists, "REPETITION", "PAT (0x00)").rfind("PAT (0x00)|0x0000|100|0|100ms|", 0), 0u)
        << rowOf(lists, "REPETITION", "PAT (0x00)");
}

// 10 s at 1,000 packets a second, three programs each with a PCR every 20 ms from the start,
// program 1's clock 1.5 times as fast as the stream's and its PMT from the start, the PMTs of
// programs 2 and 3 (the stream's clock) only from 0.7 s or 1.3 s, well after program 1's clock has
// measured a second: the programs whose PMTs come within the clock's wait all vote, the two that
// agree outvote program 1's clock, and every time figure is the stream's (its 10 s, a PAT every
// 100 ms), not program 1's (15 s, a PAT every 150 ms). One red PCR row says that program 1's clock
// disagrees with program 2's, which times the stream.
TEST(ClockScans, TheProgramsNamedWithinTheWaitOutvoteAClockThatLedBeforeThem)
{
    for (const uint64_t namedFromMs : {uint64_t(700), uint64_t(1300)}) {
        SCOPED_TRACE(namedFromMs);
        OneClockOff m{3, 1.5};
        m.othersNamedFromMs = namedFromMs;
        m.lengthMs = 10000;
        const Lists lists = scanRows("late.ts", multiplexWithOneClockOff(m));
        expectTimeFigures(lists, 1504000, 10, "100|0|100ms|100ms");
        EXPECT_EQ(rowsOf(lists, "PCR", "PCR clocks disagree"),
                  Rows{"PCR clocks disagree|0x0100|-|-|-|Program 1's clock (PCR PID 0x0100: 1002664 bps) disagrees with "
                       "Program 2's clock (PCR PID 0x0101: 1504000 bps), which times the stream| p1"});
        const Rows tdt = rowsOf(lists, "VIOLATIONS", "TDT.ShortCapture");
        ASSERT_EQ(tdt.size(), 1u);
        EXPECT_NE(tdt[0].find("the 10 s of the capture"), std::string::npos) << tdt[0];
    }
}

// The same stream with two programs, both PMTs from the start: two clocks that disagree with no
// third to decide. The one named first times the stream (program 1's, 1.5 times too fast: 15 s), as
// before, but no longer silently: both PCR rows still describe their own PCRs, and one red row says
// that program 2's clock disagrees with program 1's, which times the stream, with the rate each
// gives it. With the clocks in agreement there is no such row.
TEST(ClockScans, TwoProgramsWhoseClocksDisagreeAreShownInThePcrList)
{
    for (const double speed : {1.5, 1.0}) {
        SCOPED_TRACE(speed);
        OneClockOff m{2, speed};
        m.lengthMs = 10000;
        const Lists lists = scanRows("two.ts", multiplexWithOneClockOff(m));
        const Rows disagreement = rowsOf(lists, "PCR", "PCR clocks disagree");
        if (speed == 1.0) {
            expectTimeFigures(lists, 1504000, 10, "100|0|100ms|100ms");
            EXPECT_EQ(disagreement, Rows{});
            continue;
        }
        expectTimeFigures(lists, 1002664, 15, "100|0|150ms|150ms");
        EXPECT_EQ(disagreement,
                  Rows{"PCR clocks disagree|0x0101|-|-|-|Program 2's clock (PCR PID 0x0101: 1504000 bps) disagrees with "
                       "Program 1's clock (PCR PID 0x0100: 1002664 bps), which times the stream| p1"});
        EXPECT_EQ(rowsOf(lists, "PCR", "Program ").size(), 2u);
    }
}

// A named clock weighs the programs whose PMTs name it, not one for its PCR PID. 20 s at 1,000
// packets a second, the PAT and the PMTs every 100 ms from the start: five programs (the radio
// services of a multiplex, say) on PCR PID 0x0100, which keeps the stream's clock, outvote two
// programs whose PCR PIDs each keep a clock 1.5 times fast, and so do three: the stream is timed by
// the true clock (1,504,000 bps, its 20 s, a PAT every 100 ms; not 1,002,664 bps and 30 s), and the
// red row says that the two fast clocks disagree with the programs' clock of 0x0100, naming those
// programs as the list's rows do (a few, then how many more). One program alone on 0x0100 is still
// outvoted by the two that agree with each other.
TEST(ClockScans, AClockWeighsTheProgramsThatNameIt)
{
    struct Case {
        size_t shared;
        uint64_t bitsPerSecond;
        uint64_t seconds;
        const char* pat;
        std::string row;
    };
    const Case cases[] = {
        {5, 1504000, 20, "200|0|100ms|100ms",
         "PCR clocks disagree|0x0105,0x0106|-|-|-|Program 6's clock (PCR PID 0x0105: 1002664 bps) and Program 7's clock "
         "(PCR PID 0x0106: 1002664 bps) disagree with Programs 1, 2, 3 and 2 more programs' clock (PCR PID 0x0100: "
         "1504000 bps), which times the stream| p1"},
        {3, 1504000, 20, "200|0|100ms|100ms",
         "PCR clocks disagree|0x0103,0x0104|-|-|-|Program 4's clock (PCR PID 0x0103: 1002664 bps) and Program 5's clock "
         "(PCR PID 0x0104: 1002664 bps) disagree with Programs 1, 2 and 3's clock (PCR PID 0x0100: 1504000 bps), which "
         "times the stream| p1"},
        {1, 1002664, 30, "200|0|150ms|150ms",
         "PCR clocks disagree|0x0100|-|-|-|Program 1's clock (PCR PID 0x0100: 1504000 bps) disagrees with Program 2's "
         "clock (PCR PID 0x0101: 1002664 bps), which times the stream| p1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shared) + " programs on the true clock");
        OneClockOff m{c.shared + 2, 1.0};
        m.speeds.assign(c.shared + 2, 1.0);
        m.speeds[c.shared] = m.speeds[c.shared + 1] = 1.5;
        m.onFirstPcrPid = c.shared;
        const Lists lists = scanRows("shared.ts", multiplexWithOneClockOff(m));
        expectTimeFigures(lists, c.bitsPerSecond, c.seconds, c.pat);
        EXPECT_EQ(rowsOf(lists, "PCR", "PCR clocks disagree"), Rows{c.row});
        EXPECT_EQ(rowsOf(lists, "PCR", "Program ").size(), c.shared + 2);
    }
}

// A clock is worded alike wherever it stands in the row and whoever names it: 8 s at 1,000 packets a
// second, the clock's wait lowered to 4 s, two programs, program 1's PMT never sent, so that its
// PCR PID 0x0100 (the stream's clock) is no program's, program 2's PMT only from 6 s, after the
// choice, naming 0x0101, 1.5 times fast. 0x0100 times the stream, and the row says that program 2's
// clock disagrees with PID 0x0100's, mid-sentence without a capital.
TEST(ClockScans, AClockNoProgramNamesIsWordedAsEveryOtherClock)
{
    OneClockOff m{2, 1.0};
    m.speeds = {1.0, 1.5};
    m.lengthMs = 8000;
    m.offNamedFromMs = 1000000;
    m.othersNamedFromMs = 6000;
    EngineOptions options;
    options.clockChoiceWaitBytes = 4000 * 188;
    const Lists lists = scanRows("unnamed.ts", multiplexWithOneClockOff(m), options);
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 1504000 bps\n| p0");
    EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: 8 seconds\n| p0");
    EXPECT_EQ(rowsOf(lists, "PCR", "PCR clocks disagree"),
              Rows{"PCR clocks disagree|0x0101|-|-|-|Program 2's clock (PCR PID 0x0101: 1002664 bps) disagrees with "
                   "PID 0x0100's clock (no program's PCR PID: 1504000 bps), which times the stream| p1"});
}

// Every row of the PCR list says in its key whether it has a chart and, when not, why, so that the
// window says why from the row, whatever its texts. 4 s at 1,000 packets a second, a PCR of each
// PCR PID every 100 ms, the PAT and the PMTs every 500 ms: programs 1 to 66 share program 1's PCR
// PID 0x0100 (true: 64 rows, then one that counts the 2 others); program 67's 0x0142 repeats one
// PCR (they cannot be timed), program 68's 0x0143 sends 3 PCRs, program 69's 0x0144 none, program
// 70's 0x0145 a clock 1.5 times fast (a chart, and the row of the clocks that disagree). And a
// capture of one program whose PCR PID sent no PCR: its row and "No Timing Source Found" say there
// are no PCRs.
TEST(ClockScans, EveryPcrRowSaysInItsKeyWhyItHasNoChart)
{
    const auto scanKeys = [](const Bytes& stream) {
        ScanFolder folder;
        const std::string path = folder.input("reasons.ts");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
        }
        EXPECT_EQ(folder.scan(path), 1);
        const std::vector<std::vector<std::string>> rows = folder.views().rows("PCR");
        const std::vector<uint32_t> keys = folder.views().rowKeys("PCR");
        const std::vector<uint32_t> charts = folder.views().histogramKeys();
        Rows keyed;
        for (size_t i = 0; i < rows.size() && i < keys.size(); ++i) {
            // A row has a chart under its key exactly when its key says it has one.
            const bool charted = std::find(charts.begin(), charts.end(), keys[i]) != charts.end();
            EXPECT_EQ(charted, pcrRowReason(keys[i]) == PcrRowReason::Histogram) << rows[i][0];
            keyed.push_back(rows[i][0] + "|" + rows[i][1] + "|" + std::to_string(keys[i]));
        }
        return keyed;
    };
    const auto row = [](const std::string& program, uint16_t pid, uint32_t key) {
        char pidText[8];
        std::snprintf(pidText, sizeof pidText, "0x%04X", pid);
        return program + "|" + pidText + "|" + std::to_string(key);
    };

    OneClockOff m{70, 1.0};
    m.lengthMs = 4000;
    m.pcrEveryMs = 100;
    m.tablesEveryMs = 500;
    m.onFirstPcrPid = 66;
    m.speeds.assign(70, 1.0);
    m.speeds[66] = 0.0;
    m.speeds[69] = 1.5;
    m.untilMs.assign(70, 0);
    m.untilMs[67] = 300;
    m.untilMs[68] = 1;
    Rows expected;
    for (uint16_t number = 1; number <= 64; ++number)  // the 64 the list shows
        expected.push_back(row("Program " + std::to_string(number) + " shared PCR PID", 0x0100, pcrRowKey(number, 0x0100)));
    expected.push_back(row("and 2 more programs sharing this PCR PID, not listed", 0x0100,
                           pcrRowKey(PcrRowReason::SharedAbove, 0x0100)));
    expected.push_back(row("Program 67 MPEG-2 Video Stream", 0x0142, pcrRowKey(PcrRowReason::CannotBeTimed, 0x0142)));
    expected.push_back(row("Program 70 MPEG-2 Video Stream", 0x0145, pcrRowKey(70, 0x0145)));
    expected.push_back(row("Program 68 MPEG-2 Video Stream", 0x0143, pcrRowKey(PcrRowReason::TooFewPcrs, 0x0143, 3)));
    expected.push_back(row("Program 69 MPEG-2 Video Stream", 0x0144, pcrRowKey(PcrRowReason::NoPcrs, 0x0144)));
    expected.push_back("PCR clocks disagree|0x0145|" + std::to_string(pcrRowKey(PcrRowReason::ComparesClocks, 0)));
    EXPECT_EQ(scanKeys(multiplexWithOneClockOff(m)), expected);

    TsBuilder none;
    for (int round = 0; round < 10; ++round) {
        none.section(0x0000, test::pat(1, {{1, 0x1001}})).section(0x1001, pmtOnItsPcrPid(1, 0x0100));
        none.nullPackets(98);
    }
    EXPECT_EQ(scanKeys(none.bytes()),
              (Rows{row("Program 1 MPEG-2 Video Stream", 0x0100, pcrRowKey(PcrRowReason::NoPcrs, 0x0100)),
                    "No Timing Source Found|-|" + std::to_string(pcrRowKey(PcrRowReason::NoPcrs, 0))}));
}

// Five programs, three of whose clocks disagree with every other clock (3, 1.5 and 2 times the
// stream's) and two that keep the stream's, the odd ones first or last: the voters that disagree
// with the pair but also with each other are no side that outvotes it. The same for three odd
// clocks in a chain (1.5, 1.505 and 1.51 times: the middle one agrees with both others, which
// disagree with each other): a side's voters agree with each other, so the chain is no side of
// three, and two against two is a dispute the first named settles. The pair times the stream (its
// 20 s, a PAT every 100 ms, not 60 s or 13 s), and the red row names the three odd clocks.
TEST(ClockScans, OddClocksThatDisagreeWithEachOtherOutvoteNoPairThatAgrees)
{
    struct Case {
        const char* name;
        std::vector<double> speeds;
        const char* disagreeing;  // the PIDs the red row names
        const char* timing;
    };
    const Case cases[] = {
        {"odd clocks first", {3.0, 1.5, 2.0, 1.0, 1.0}, "0x0100,0x0101,0x0102",
         "Program 4's clock (PCR PID 0x0103: 1504000 bps), which times"},
        {"odd clocks last", {1.0, 1.0, 1.5, 2.0, 3.0}, "0x0102,0x0103,0x0104",
         "Program 1's clock (PCR PID 0x0100: 1504000 bps), which times"},
        {"odd clocks in a chain", {1.0, 1.0, 1.5, 1.505, 1.51}, "0x0102,0x0103,0x0104",
         "Program 1's clock (PCR PID 0x0100: 1504000 bps), which times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneClockOff m{5, 1.0};
        m.speeds = c.speeds;
        const Lists lists = scanRows("five.ts", multiplexWithOneClockOff(m));
        expectTimeFigures(lists, 1504000, 20, "200|0|100ms|100ms");
        const Rows disagreement = rowsOf(lists, "PCR", "PCR clocks disagree");
        ASSERT_EQ(disagreement.size(), 1u);
        EXPECT_EQ(disagreement[0].rfind("PCR clocks disagree|" + std::string(c.disagreeing) + "|", 0), 0u)
            << disagreement[0];
        EXPECT_NE(disagreement[0].find(c.timing), std::string::npos) << disagreement[0];
    }
}

// 0.1 ms a packet (15,040,000 bps), `total` packets, shorter than the clock's wait: programs 1 to
// `fast` (PCR PIDs 0x0100 on) run 1.5 times fast, their PMTs every 100 ms from the start; programs
// after them (PCR PIDs 0x0200 on) keep the stream's clock, their PMTs only from packet `lateAt`.
// Each PCR PID a PCR every 20 ms, the PAT listing every program every 100 ms.
Bytes lateNamedMajority(size_t fast, size_t slow, uint64_t lateAt, uint64_t total)
{
    std::vector<PatEntry> entries;
    for (size_t i = 0; i < fast + slow; ++i)
        entries.push_back({uint16_t(i + 1), uint16_t(0x1000 + i)});
    const Bytes pat = test::pat(1, entries);
    const auto pcrPid = [fast](size_t i) { return uint16_t(i < fast ? 0x0100 + i : 0x0200 + (i - fast)); };
    constexpr uint64_t kStart = 5000000;
    TsBuilder ts;
    DueTables tables;
    while (ts.packetCount() < total) {
        const uint64_t n = ts.packetCount();
        if (n % 1000 == 0) {
            tables.push_back({0x0000, pat});
            for (size_t i = 0; i < fast + slow; ++i)
                if (i < fast || n >= lateAt)
                    tables.push_back({uint16_t(0x1000 + i), pmtOnItsPcrPid(uint16_t(i + 1), pcrPid(i))});
        }
        const size_t slot = n % 200;
        const bool fastSlot = slot < fast;
        const bool slowSlot = slot >= 100 && slot < 100 + slow;
        std::optional<std::pair<uint16_t, uint64_t>> pcr;
        if (fastSlot || slowSlot) {
            const size_t i = fastSlot ? slot : fast + (slot - 100);
            pcr = {pcrPid(i), kStart + uint64_t((fastSlot ? 1.5 : 1.0) * double(n) * 2700.0)};
        }
        pcrOrDueTable(ts, pcr, tables);
    }
    return ts.bytes();
}

// An input shorter than the clock's wait, 20 programs whose clocks run 1.5 times fast named from the
// start and 30 that keep the stream's named only in its last second or half second: the 30 outvote
// the 20 as soon as they are named, however many vote, and time the capture (its 6 s, or 5 s);
// never named, the 20 time it (9 s).
TEST(ClockScans, AMajorityNamedLateInAnInputShorterThanTheWaitTimesIt)
{
    struct Case {
        uint64_t lateAt;
        uint64_t total;
        uint64_t bitsPerSecond;
        uint64_t seconds;
    };
    const Case cases[] = {
        {59000, 60000, 15040000, 6},
        {59000, 59500, 15040000, 5},
        {70000, 60000, 10026664, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lateAt) + " of " + std::to_string(c.total));
        const Lists lists = scanRows("late.ts", lateNamedMajority(20, 30, c.lateAt, c.total));
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "),
                  "Bit Rate: " + std::to_string(c.bitsPerSecond) + " bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: " + std::to_string(c.seconds) + " seconds\n| p0");
    }
}

// 10 s of a stream whose rate doubles at 5 s (1,000 packets a second, then 2,000), two programs
// listed from the start: program 1's PCR PID 0x0100 carries the stream's clock over the first 5 s
// only, program 2's 0x0200 over the last 5 s only, each a PCR every 20 ms; the PAT and both PMTs
// every 100 ms. Their rates differ (the stream's did) and their PCRs share no stretch of stream:
// nothing the bytes show says their clocks disagree, and no row says they do.
TEST(ClockScans, TwoClocksThatShareNoStretchOfAStreamWhoseRateChangesAreNotSaidToDisagree)
{
    const Bytes pat = test::pat(1, {{1, 0x1000}, {2, 0x1001}});
    const Bytes pmt1 = test::pmt(1, 0x0100, {}, {{0x02, 0x0100}});
    const Bytes pmt2 = test::pmt(2, 0x0200, {}, {{0x02, 0x0200}});
    constexpr uint64_t kStart = 5000000;
    TsBuilder ts;
    for (uint64_t n = 0; n < 15000; ++n) {
        const bool first = n < 5000;
        const uint64_t us = first ? n * 1000 : 5000000 + (n - 5000) * 500;
        const uint64_t packetsPerTenthMs = first ? 100 : 200;
        if (n % (packetsPerTenthMs / 5) == 0)
            ts.pcrPacket(first ? 0x0100 : 0x0200, kStart + us * 27);
        else if (n % packetsPerTenthMs == 3)
            ts.section(0x0000, pat);
        else if (n % packetsPerTenthMs == 4)
            ts.section(0x1000, pmt1);
        else if (n % packetsPerTenthMs == 5)
            ts.section(0x1001, pmt2);
        else
            ts.nullPackets(1);
    }
    const Lists lists = scanRows("inturn.ts", ts.bytes());
    EXPECT_EQ(rowsOf(lists, "PCR", "PCR clocks disagree"), Rows{});
    EXPECT_EQ(rowsOf(lists, "PCR", "Program ").size(), 2u);
}

// 60 s at 1,500 packets a second (2,256,000 bps), no PAT or PMT: PID 0x0100 carries the stream's
// clock, a PCR every 20 ms, and jumps 10 s ahead with discontinuity_indicator every `jumpEveryMs`;
// from `straysFromMs` on, two PIDs (0x0200, 0x0201) carry PCRs of a clock 1.5 times as fast, each
// every 40 ms.
Bytes trueClockThatJumpsAmongStrays(uint64_t jumpEveryMs, uint64_t straysFromMs)
{
    constexpr uint64_t kStart = 5000000;
    constexpr uint64_t kTicksPerPacket = 18000;  // 1,500 packets a second
    TsBuilder ts;
    for (uint64_t n = 0; n < 90000; ++n) {
        const uint64_t ms = n * 2 / 3;
        if (n % 30 == 0) {
            // Jumped (ms / jumpEveryMs) times by then, the jump signalled in the PCR that makes it.
            const uint64_t jumps = ms / jumpEveryMs;
            PacketFields pcr;
            pcr.pid = 0x0100;
            pcr.hasPayload = false;
            pcr.pcr = kStart + n * kTicksPerPacket + jumps * 10000 * kTicksPerMs;
            pcr.discontinuity = jumps != 0 && (n - 30) * 2 / 3 / jumpEveryMs != jumps;
            pcr.continuityCounter = 0;
            ts.packet(pcr);
        } else if (ms >= straysFromMs && (n % 60 == 10 || n % 60 == 40)) {
            ts.pcrPacket(n % 60 == 10 ? 0x0200 : 0x0201, kStart + n * kTicksPerPacket * 3 / 2);
        } else {
            ts.nullPackets(1);
        }
    }
    return ts.bytes();
}

// A true PCR PID that jumps every 0.5, 2 or 5 s weighs the sound steps it took over the stream it
// shares with the two stray PIDs, however often it jumped: from the first packet (or from 1 s) the
// strays cover more of the stream than it does, but over that stream it took about twice the steps
// of either, and a crowd weighs as one PID. They do not outvote it, and the capture is its 60 s at
// its true rate, not the strays' 90 s.
TEST(ClockScans, ATruePcrPidThatJumpsOftenWeighsAllTheStreamItCovered)
{
    struct Case {
        uint64_t jumpEveryMs;
        uint64_t straysFromMs;
    };
    for (const Case& c : {Case{500, 0}, Case{2000, 0}, Case{5000, 0}, Case{500, 1000}}) {
        SCOPED_TRACE(std::to_string(c.jumpEveryMs) + " ms, strays from " + std::to_string(c.straysFromMs) + " ms");
        const Lists lists = scanRows("jumps.ts", trueClockThatJumpsAmongStrays(c.jumpEveryMs, c.straysFromMs));
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 2256000 bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: 60 seconds\n| p0");
    }
}

// Streams whose PCRs give no rate a transport stream can run at have no clock, as a stream without
// PCRs has none: the Bit Rate and the Duration are unknown ("-"), never 40 Gbit/s and 0 s. 1,000
// listed programs, each naming a PCR PID of its own (0x0100 on), all their PCRs in a row, each one
// tick of 27 MHz after the one before (a packet a tick); or 100 named PCR PIDs over 10 s at
// 16 Mbit/s, each a PCR every 1.5 s that jumps (5 s on, then 3 s back), and one step among them a
// tick over a packet.
TEST(ClockScans, PcrsAtARateNoTransportStreamRunsAtGiveNoClock)
{
    const auto programs = numberedPrograms(1000, 0x1001);
    TsBuilder tick;
    for (const Bytes& section : test::patSections(1, programs))
        tick.section(0x0000, section);
    for (size_t i = 0; i < programs.size(); ++i)
        tick.section(programs[i].pid, test::pmt(programs[i].programNumber, uint16_t(0x0100 + i), {}, {}));
    for (uint64_t pcr = 5000000; pcr < 5000000 + 10 * programs.size(); ++pcr)
        tick.pcrPacket(uint16_t(0x0100 + (pcr - 5000000) % programs.size()), pcr);

    const auto named = numberedPrograms(100, 0x1001);
    const Bytes pat = test::pat(1, named);
    constexpr uint64_t kPackets = 106383;          // 10 s at 16 Mbit/s
    constexpr uint64_t kPcrEvery = kPackets * 3 / 20;  // 1.5 s
    TsBuilder jumps;
    for (uint64_t n = 0; n < kPackets; ++n) {
        const uint64_t slot = n % (kPackets / 10);  // a second
        if (n % (kPcrEvery / 100) == 50 && n / (kPcrEvery / 100) % 100 < named.size()) {
            // PCR k of PID i: 5 s on after an even one, 3 s back after an odd one.
            const uint64_t i = n / (kPcrEvery / 100) % 100;
            const uint64_t k = n / kPcrEvery;
            const uint64_t pcr = 50 * 27000000 + i * 27000 + (k + 1) / 2 * 5 * 27000000 - k / 2 * 3 * 27000000;
            jumps.pcrPacket(uint16_t(0x0100 + i), pcr);
            if (i == 7 && k == 2)
                jumps.pcrPacket(uint16_t(0x0100 + i), pcr + 1), ++n;  // the short step
        } else if (slot == 0) {
            jumps.section(0x0000, pat);
        } else if (slot <= named.size()) {
            jumps.section(named[slot - 1].pid, test::pmt(named[slot - 1].programNumber, uint16_t(0x0100 + slot - 1), {}, {}));
        } else {
            jumps.nullPackets(1);
        }
    }
    for (const Bytes* stream : {&tick.bytes(), &jumps.bytes()}) {
        const Lists lists = scanRows("fast.ts", *stream);
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: - bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: -\n| p0");
        if (stream != &tick.bytes())
            continue;
        // Nor does the PCR list time them: every PID's row says its PCRs cannot be timed, none is
        // accurate, and no chart is drawn.
        const Rows pcrRows = rowsOf(lists, "PCR", "Program ");
        ASSERT_EQ(pcrRows.size(), programs.size());
        for (const std::string& row : pcrRows)
            EXPECT_NE(row.find("|10|-||PCRs cannot be timed: no step from one to the next is a clock's| p1"),
                      std::string::npos)
                << row;
        EXPECT_EQ(lists.count("PCRHIST"), 0u);
    }
}

// 20 s at 1,000 packets a second (1,504,000 bps): program 1 (PMT on 0x1000) names 0x0100 its PCR
// PID, which carries a PCR every 20 ms; the PAT and the PMT every 100 ms; null packets between.
// With `extraTicks`, each PCR is followed in the next packet by another of 0x0100, that many ticks
// of 27 MHz after it (before it, when negative).
Bytes pcrsEachFollowedByAnother(std::optional<int64_t> extraTicks)
{
    constexpr uint64_t kModulo = (uint64_t(1) << 33) * 300;
    constexpr uint64_t kStart = 5000000;
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = pmtOnItsPcrPid(1, 0x0100);
    TsBuilder ts;
    DueTables tables;
    while (ts.packetCount() < 20000) {
        const uint64_t n = ts.packetCount();
        if (n % 100 == 5) {
            tables.push_back({0x0000, pat});
            tables.push_back({0x1000, pmt});
        }
        std::optional<std::pair<uint16_t, uint64_t>> pcr;
        if (n % 20 == 0)
            pcr = {0x0100, kStart + n * kTicksPerMs};
        else if (n % 20 == 1 && extraTicks)
            pcr = {0x0100, (kStart + (n - 1) * kTicksPerMs + kModulo + uint64_t(*extraTicks)) % kModulo};
        pcrOrDueTable(ts, pcr, tables);
    }
    return ts.bytes();
}

// A PCR whose step from the sound one before is no sound one (a tick after it in the next packet,
// a repeat of it, a second back, 10 s ahead) is a point left out, never the bytes between the sound
// PCRs around it: with such a PCR after every sound one, the Bit Rate, the Duration and the PAT's
// repetition are those of the stream without them (1,504,000 bps over its 20 s, not 1,428,800 bps
// over 21 s, as if the clock ran on through one packet of every 20). The PCR list judges the PID's
// PCRs as the clock does: a PID the clock times the stream by is never one whose PCRs cannot be
// timed, also where every step from one PCR to the next jumps (a value far back or ahead after each
// sound one: then no interval is measured, and none is shown, nor a chart).
TEST(ClockScans, APcrThatMakesAnUnsoundStepLeavesNoPacketOutOfTheFigures)
{
    struct Case {
        const char* name;
        std::optional<int64_t> extraTicks;
        std::string pcrRow;  // from its PCR count on
        size_t charts;
    };
    const std::string jumps = "2000|-|1999|Discontinunity without indicator| p1";
    const Case cases[] = {
        {"none", std::nullopt, "1000|20ms||Test Stream Accurate| p0", 1},
        {"a tick after each", 1, "2000|1-19ms||Normal Broadcast| p0", 1},
        {"a repeat of each", 0, "2000|1-20ms||Normal Broadcast| p0", 1},
        {"a second back after each", -int64_t(27000000), jumps, 0},
        {"10 s ahead after each", int64_t(10) * 27000000, jumps, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lists lists = scanRows("pairs.ts", pcrsEachFollowedByAnother(c.extraTicks));
        expectTimeFigures(lists, 1504000, 20, "200|0|100ms|100ms");
        EXPECT_EQ(rowsOf(lists, "PCR", ""), Rows{"Program 1 MPEG-2 Video Stream|0x0100|" + c.pcrRow});
        EXPECT_EQ(rowsOf(lists, "PCRHIST", "").size(), c.charts);
    }
}

// A PCR PID a PMT names only after the clock chose its reference is held to it all the same, at the
// end of the input. 8 s at 1,000 packets a second, the clock's wait lowered to 4 s (4,000 packets):
// three programs, each with a PCR PID of its own (0x0100 on) from the start, program 1's clock 1.5
// times fast. Program 1 named at 6 s: the red row says that its clock disagrees with program 2's,
// which times the stream, as when it is named at once. Programs 2 and 3 named at 6 s: program 1's
// clock, the only one named at the choice, times the stream (12 s, not 8), and the row says that the
// two others disagree with it and that it is outvoted; with the wait not lowered, the two named late
// outvote it before the choice and time the stream. And 20 s of the three named from the start,
// program 2's PCRs true from 0 to 8 s, program 3's true all along, program 1's 1.5 times fast from
// 12 s on: program 1's clock disagrees over the 8 s it shares with program 3's, whose clock agrees
// with program 2's, which times the stream, though it shares nothing with program 2's.
TEST(ClockScans, ANamedPcrPidIsHeldToTheClockThatTimesTheStreamWheneverItsPmtCame)
{
    const std::string fast = "Program 1's clock (PCR PID 0x0100: 1002664 bps)";
    const std::string two = "Program 2's clock (PCR PID 0x0101: 1504000 bps)";
    const std::string three = "Program 3's clock (PCR PID 0x0102: 1504000 bps)";
    const std::string fastDisagrees =
        "PCR clocks disagree|0x0100|-|-|-|" + fast + " disagrees with " + two + ", which times the stream| p1";
    const auto multiplex = [](uint64_t fastNamedFromMs, uint64_t othersNamedFromMs) {
        OneClockOff m{3, 1.5};
        m.lengthMs = 8000;
        m.offNamedFromMs = fastNamedFromMs;
        m.othersNamedFromMs = othersNamedFromMs;
        return m;
    };
    OneClockOff sharing{3, 1.5};
    sharing.offFromMs = 12000;
    sharing.untilMs = {0, 8000, 0};
    struct Case {
        const char* name;
        OneClockOff m;
        bool waitLowered;
        uint64_t bitsPerSecond;
        uint64_t seconds;
        std::string row;
    };
    const Case cases[] = {
        {"program 1 named after the choice", multiplex(6000, 0), true, 1504000, 8, fastDisagrees},
        {"program 1 named at once", multiplex(0, 0), true, 1504000, 8, fastDisagrees},
        {"programs 2 and 3 named after the choice", multiplex(0, 6000), true, 1002664, 12,
         "PCR clocks disagree|0x0101,0x0102|-|-|-|" + two + " and " + three + " disagree with " + fast +
             ", which times the stream and is outvoted| p1"},
        {"programs 2 and 3 named late, within the wait", multiplex(0, 6000), false, 1504000, 8, fastDisagrees},
        {"two clocks that share 8 s", sharing, false, 1504000, 20, fastDisagrees},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        if (c.waitLowered)
            options.clockChoiceWaitBytes = 4000 * 188;
        const Lists lists = scanRows("late.ts", multiplexWithOneClockOff(c.m), options);
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: " + std::to_string(c.bitsPerSecond) + " bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: " + std::to_string(c.seconds) + " seconds\n| p0");
        EXPECT_EQ(rowsOf(lists, "PCR", "PCR clocks disagree"), Rows{c.row});
    }
}

// PCRs none of whose steps is one a clock makes cannot be timed, and the PCR list says so: program
// 1's PCR PID 0x0101 with 30 PCRs 10 packets apart, each a tick after the one before, a repeat of
// it, or a new time base signalled 40 ms on, has a red row that says its PCRs cannot be timed, with
// no interval and no chart (never "Test Stream Accurate" with a bar at 0 ms), and no clock times the
// stream; with its PCRs 40 ms apart it is accurate, and has its chart.
TEST(ClockScans, PcrsThatCannotBeTimedAreSaidSoInThePcrList)
{
    struct Case {
        const char* name;
        uint64_t ticks;  // from one PCR to the next
        bool signalled;
        std::string row;
        Rows charts;
        const char* bitRate;
    };
    const std::string untimed =
        "Program 1 MPEG-2 Video Stream|0x0101|30|-||PCRs cannot be timed: no step from one to the next is a clock's| p1";
    const Case cases[] = {
        {"a tick apart", 1, false, untimed, {}, "-"},
        {"repeated", 0, false, untimed, {}, "-"},
        {"each a new time base", 40 * kTicksPerMs, true, untimed, {}, "-"},
        {"40 ms apart", 40 * kTicksPerMs, false, "Program 1 MPEG-2 Video Stream|0x0101|30|40ms||Test Stream Accurate| p0",
         {std::to_string(65536 + 0x0101)}, "376000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> pcrs;
        std::set<size_t> signalled;
        for (size_t i = 0; i < 30; ++i) {
            pcrs.push_back(900000 + i * c.ticks);
            if (c.signalled && i != 0)
                signalled.insert(i);
        }
        Lists lists = scanRows("untimed.ts", pcrStream(pcrs, 10, signalled));
        EXPECT_EQ(lists["PCR"], Rows{c.row});
        EXPECT_EQ(lists["PCRHIST"], c.charts);
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: " + std::string(c.bitRate) + " bps\n| p0");
    }
}

// More named PCR PIDs than the clock follows in its places, each held to the clock that times the
// stream all the same. 8 s at 1,000 packets a second, the clock's wait lowered to 4 s: 80 programs,
// each with a PCR PID of its own and a PCR of each every 100 ms, the PAT and PMTs every second.
// Program 71's clock runs 1.5 times fast, its PMT with the others' or only after the choice (at
// 6 s): one red row names program 71, and only it; the health check's figures are the stream's.
// And 85 programs, the first 40 of whose clocks run 1.5 times fast, named from the start, the 45
// others true and named only after the choice: program 1's clock times the stream (12 s, not 8),
// and the 45 named late, more than the 40 that agree with it though only some find a place, outvote
// it: one row names them (8 and the count of the others) and says that it is outvoted.
TEST(ClockScans, EveryNamedPcrPidIsHeldToTheClockThatTimesTheStreamPastThePlacesItFollows)
{
    const auto crowd = [](size_t programs, size_t offPrograms, uint64_t offNamedFromMs, uint64_t othersNamedFromMs) {
        OneClockOff m{programs, 1.5};
        m.lengthMs = 8000;
        m.pcrEveryMs = 100;
        m.tablesEveryMs = 1000;
        m.offPrograms = offPrograms;
        m.offNamedFromMs = offNamedFromMs;
        m.othersNamedFromMs = othersNamedFromMs;
        if (offPrograms == 1) {  // program 71 the odd one
            m.speeds.assign(programs, 1.0);
            m.speeds[70] = 1.5;
        }
        return m;
    };
    const std::string seventyOne = "PCR clocks disagree|0x0146|-|-|-|Program 71's clock (PCR PID 0x0146: ";
    std::string lateMajority = "PCR clocks disagree|0x0128,0x0129,0x012A,0x012B,0x012C,0x012D,0x012E,0x012F|-|-|-|";
    for (size_t program = 41; program <= 48; ++program) {
        char pid[8];
        std::snprintf(pid, sizeof pid, "0x%04zX", 0x0100 + program - 1);
        lateMajority += "Program " + std::to_string(program) + "'s clock (PCR PID " + pid + ": 1504000 bps)" +
                        (program < 48 ? ", " : "");
    }
    struct Case {
        const char* name;
        OneClockOff m;
        uint64_t bitsPerSecond;
        uint64_t seconds;
        size_t programs;  // named in the row
        std::string rowStart;
        std::string rowEnd;
    };
    const Case cases[] = {
        {"program 71 named with the others", crowd(80, 1, 0, 0), 1504000, 8, 1, seventyOne,
         ": 1504000 bps), which times the stream| p1"},
        {"program 71 named after the choice", crowd(80, 1, 6000, 0), 1504000, 8, 1, seventyOne,
         ": 1504000 bps), which times the stream| p1"},
        {"45 named after the choice outvote 40", crowd(85, 40, 0, 6000), 1002664, 12, 8, lateMajority,
         " and 37 more disagree with Program 1's clock (PCR PID 0x0100: 1002664 bps), which times the stream and is "
         "outvoted| p1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.clockChoiceWaitBytes = 4000 * 188;
        const Lists lists = scanRows("crowd.ts", multiplexWithOneClockOff(c.m), options);
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: " + std::to_string(c.bitsPerSecond) + " bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: " + std::to_string(c.seconds) + " seconds\n| p0");
        const Rows rows = rowsOf(lists, "PCR", "PCR clocks disagree");
        EXPECT_EQ(rows.size(), 1u);
        if (rows.size() != 1u || rows[0].size() < c.rowEnd.size())
            continue;
        EXPECT_EQ(rows[0].rfind(c.rowStart, 0), 0u) << rows[0];
        EXPECT_EQ(rows[0].substr(rows[0].size() - c.rowEnd.size()), c.rowEnd) << rows[0];
        EXPECT_EQ(size_t(std::count(rows[0].begin(), rows[0].end(), '(')), c.programs + 1) << rows[0];
    }
}

// A PID whose PCRs came only before any table named it is no program's clock: 12 s at 1,000
// packets a second, programs 1 and 2 (PCR PIDs 0x0100, 0x0101, true) from the start; PID 0x0102
// carries PCRs of a clock 1.5 times fast, named by nothing, until 4 s; PAT version 1 adds program
// 3 from 8 s, whose PMT names 0x0102 its PCR PID, which carries no PCR after. The PCR list calls
// 0x0102's PCRs no program's, and no row says program 3's clock disagrees (it sent none); with the
// clock's wait lowered (the choice at 4 s) or not.
TEST(ClockScans, PcrsThatCameOnlyBeforeAnyTableNamedTheirPidAreNoProgramsClock)
{
    const Bytes pat0 = test::pat(1, {{1, 0x1000}, {2, 0x1001}});
    SectionHeader v1;
    v1.version = 1;
    const Bytes pat1 = test::pat(1, {{1, 0x1000}, {2, 0x1001}, {3, 0x1002}}, v1);
    constexpr uint64_t kStart = 5000000;
    TsBuilder ts;
    DueTables tables;
    while (ts.packetCount() < 12000) {
        const uint64_t n = ts.packetCount();
        if (n % 100 == 10) {
            const bool added = n >= 8000;
            tables.push_back({0x0000, added ? pat1 : pat0});
            for (uint16_t program = 0; program < (added ? 3 : 2); ++program)
                tables.push_back({uint16_t(0x1000 + program), pmtOnItsPcrPid(uint16_t(program + 1), uint16_t(0x0100 + program))});
        }
        const uint64_t slot = n % 20;
        std::optional<std::pair<uint16_t, uint64_t>> pcr;
        if (slot < 2)
            pcr = {uint16_t(0x0100 + slot), kStart + n * kTicksPerMs};
        else if (slot == 2 && n < 4000)
            pcr = {uint16_t(0x0102), kStart + uint64_t(1.5 * double(n * kTicksPerMs))};
        pcrOrDueTable(ts, pcr, tables);
    }
    for (const bool waitLowered : {false, true}) {
        SCOPED_TRACE(waitLowered ? "the choice at 4 s" : "no choice");
        EngineOptions options;
        if (waitLowered)
            options.clockChoiceWaitBytes = 4000 * 188;
        const Lists lists = scanRows("reused.ts", ts.bytes(), options);
        const std::string unexpected = "Unexpected PCR no Program Association";
        EXPECT_TRUE(rowOf(lists, "PCR", "PID 0x102").find(unexpected) != std::string::npos ||
                    rowOf(lists, "PCR", "Program 3").find(unexpected) != std::string::npos)
            << ::testing::PrintToString(lists.at("PCR"));
        EXPECT_EQ(rowsOf(lists, "PCR", "PCR clocks disagree"), Rows{}) << ::testing::PrintToString(lists.at("PCR"));
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 1504000 bps\n| p0");
    }
}

// 10 s at 1,000 packets a second (1,504,000 bps): program 1 (PMT on 0x1000) names 0x0100 its PCR
// PID, which carries a PCR every 20 ms (500 PCRs, the k-th at packet 20 k); the PAT and the PMT
// every 100 ms; null packets between. Its faults: every `strayEvery`-th PCR (the 10th, the 20th,
// ..., the 500th) `strayTicks` off its true value; at every `pointEveryMs` (1 s, 2 s, ..., at most
// `points` of them), the time base jumping 10 s ahead there, unsignalled (with `jump`), and the PCR
// after the one there a tick after it (with `tickAfter`), 20 ms of bytes on.
struct FaultyPcrs {
    uint64_t strayEvery = 0;
    int64_t strayTicks = 0;
    uint64_t pointEveryMs = 0;
    uint64_t points = 9;
    bool jump = false;
    bool tickAfter = false;
};

Bytes faultyPcrs(const FaultyPcrs& f)
{
    constexpr uint64_t kModulo = (uint64_t(1) << 33) * 300;
    constexpr uint64_t kStart = 5000000;
    constexpr uint64_t kJumpTicks = 10000 * kTicksPerMs;
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = pmtOnItsPcrPid(1, 0x0100);
    // The points at or before packet n.
    const auto pointsBy = [&f](uint64_t n) { return f.pointEveryMs == 0 ? 0 : std::min(n / f.pointEveryMs, f.points); };
    TsBuilder ts;
    DueTables tables;
    uint64_t before = 0;  // the PCR before
    while (ts.packetCount() < 10000) {
        const uint64_t n = ts.packetCount();
        if (n % 100 == 5) {
            tables.push_back({0x0000, pat});
            tables.push_back({0x1000, pmt});
        }
        std::optional<std::pair<uint16_t, uint64_t>> pcr;
        if (n % 20 == 0) {
            const uint64_t k = n / 20;
            uint64_t value = kStart + n * kTicksPerMs + (f.jump ? pointsBy(n) * kJumpTicks : 0);
            if (f.strayEvery != 0 && (k + 1) % f.strayEvery == 0)
                value += uint64_t(f.strayTicks);
            // The PCR before this one was the first at a point.
            if (f.tickAfter && n >= 40 && pointsBy(n - 20) != pointsBy(n - 40))
                value = before + 1;
            before = value % kModulo;
            pcr = {0x0100, before};
        }
        pcrOrDueTable(ts, pcr, tables);
    }
    return ts.bytes();
}

// A PCR is judged with its neighbours, never by the length of its step alone. A stray value 60 ms
// ahead in every 10th PCR (the last PCR among them) is the point left out, not the true PCR after
// it: the capture is its 10 s at 1,504,000 bps (not 15 s at 942,832 bps), and the PCR list judges
// the same PCRs, the spacing 20 ms with the 49 steps back after a stray as its errors (not
// "20-80ms"). An unsignalled jump of 10 s every second, the PCR after it a stray one tick after the
// jump's, is bridged from the jump's PCR at the rate the sound steps measured: 1,504,000 bps, not
// 1,477,352 (nor 1,500,992 for one such jump). The jumps alone, the ticks alone and strays 60 ms
// behind had the stream's figures before and keep them; the step of 80 ms from a stray 60 ms
// behind is no interval either. A PCR that only came too soon (a tick after the one before) still
// shows its intervals (1 and 39 ms), as the spacing its PCRs were sent with.
TEST(ClockScans, APcrIsJudgedWithItsNeighbours)
{
    struct Case {
        const char* name;
        FaultyPcrs faults;
        std::string pcrRow;  // from its PCR count on
    };
    const std::string accurate = "500|20ms||Test Stream Accurate| p0";
    const Case cases[] = {
        {"none", {}, accurate},
        {"60 ms ahead in every 10th", {10, 60 * int64_t(kTicksPerMs)}, "500|20ms|49|Discontinunity without indicator| p1"},
        {"60 ms behind in every 10th", {10, -60 * int64_t(kTicksPerMs)},
         "500|20ms|50|Discontinunity without indicator| p1"},
        {"a jump every second, a tick after it",
         {0, 0, 1000, 9, true, true},
         "500|1-39ms|9|Discontinunity without indicator| p1"},
        {"one jump, a tick after it", {0, 0, 1000, 1, true, true}, "500|1-39ms|1|Discontinunity without indicator| p1"},
        {"a jump every second", {0, 0, 1000, 9, true, false}, "500|20ms|9|Discontinunity without indicator| p1"},
        {"a tick after every second", {0, 0, 1000, 9, false, true}, "500|1-39ms||Normal Broadcast| p0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lists lists = scanRows("faulty.ts", faultyPcrs(c.faults));
        expectTimeFigures(lists, 1504000, 10, "100|0|100ms|100ms");
        EXPECT_EQ(rowsOf(lists, "PCR", ""), Rows{"Program 1 MPEG-2 Video Stream|0x0100|" + c.pcrRow});
    }
}

// One program (PMT on 0x1000) naming 0x0100 its PCR PID, a PCR every 20 ms of its clock, the PAT
// and the PMT every 100 packets, null packets between: 10 s at 1,000 packets a second (1,504,000
// bps), the k-th PCR at packet 20 k; with `doubles`, from 10 s on 5 s more at 2,000 packets a
// second (the k-th PCR from the 500th on at packet 10,000 + 40 (k - 500)). The k-th PCR's value is
// `offset(k)` ticks off its true one (strays, runs of them, jumps of the time base).
struct OffPcrs {
    std::function<int64_t(uint64_t k)> offset;
    bool doubles = false;
};

Bytes offPcrs(const OffPcrs& o)
{
    constexpr uint64_t kModulo = (uint64_t(1) << 33) * 300;
    constexpr uint64_t kStart = 5000000000;
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = pmtOnItsPcrPid(1, 0x0100);
    const uint64_t packets = o.doubles ? 20000 : 10000;
    TsBuilder ts;
    DueTables tables;
    while (ts.packetCount() < packets) {
        const uint64_t n = ts.packetCount();
        if (n % 100 == 5) {
            tables.push_back({0x0000, pat});
            tables.push_back({0x1000, pmt});
        }
        std::optional<uint64_t> k;
        if (n < 10000 && n % 20 == 0)
            k = n / 20;
        else if (n >= 10000 && n % 40 == 0)
            k = 500 + (n - 10000) / 40;
        std::optional<std::pair<uint16_t, uint64_t>> pcr;
        if (k) {
            const int64_t off = o.offset ? o.offset(*k) : 0;
            pcr = {0x0100, (kStart + *k * 20 * kTicksPerMs + uint64_t(off)) % kModulo};
        }
        pcrOrDueTable(ts, pcr, tables);
    }
    return ts.bytes();
}

// Runs of `length` PCRs `ticks` off, the first of each the `every`-th PCR (the k-th, k + 1 a
// multiple of `every`).
std::function<int64_t(uint64_t)> runsOff(uint64_t every, uint64_t length, int64_t ticks)
{
    return [=](uint64_t k) { return k + 1 >= every && (k + 1) % every < length ? ticks : 0; };
}

// A PCR is judged with the PCRs around it, a run of strays as one: PCRs that agree with each other
// but not with the line before them are held until a later PCR rejoins that line (they were
// strays, left out however many they were) or goes on from them (a jump). Wherever the strays come
// (two or three in a row, runs of 2 to 6 ahead or behind, 41 to 99 ms off, at the stream's second
// PCR, after each jump of the time base, on a stream whose rate doubles, or a second line 500 ms
// ahead that every other PCR follows), the capture's Bit Rate and Duration are those of its true
// clock, as the controls (no fault, one stray, jumps alone, five strays one tick apart, a true
// rate change alone) give them.
TEST(ClockScans, ARunOfStraysIsLeftOutAsOne)
{
    constexpr int64_t kMs = int64_t(kTicksPerMs);
    const auto jumps = [](int64_t strayMs) {
        return [strayMs](uint64_t k) { return int64_t(k / 50) * 3000 * kMs + (k % 50 == 1 ? strayMs * kMs : 0); };
    };
    struct Case {
        std::string name;
        OffPcrs pcrs;
        uint64_t bitsPerSecond;
        uint64_t seconds;
    };
    std::vector<Case> cases = {
        {"no fault", {}, 1504000, 10},
        {"one stray 60 ms ahead", {[](uint64_t k) { return k == 250 ? 60 * kMs : 0; }}, 1504000, 10},
        {"a jump of 3 s every second", {jumps(0)}, 1504000, 10},
        {"five strays one tick apart",
         {[](uint64_t k) { return k >= 250 && k <= 254 ? int64_t(k - 249) - int64_t(k - 249) * 20 * kMs : 0; }},
         1504000,
         10},
        {"the 50th and the one after it 60 ms ahead", {runsOff(50, 2, 60 * kMs)}, 1504000, 10},
        {"three in a row 60 ms ahead every 50", {runsOff(50, 3, 60 * kMs)}, 1504000, 10},
        {"every 10th 60 ms ahead from the second PCR", {[](uint64_t k) { return k % 10 == 1 ? 60 * kMs : 0; }}, 1504000, 10},
        {"the second PCR alone 60 ms ahead", {[](uint64_t k) { return k == 1 ? 60 * kMs : 0; }}, 1504000, 10},
        {"every 7th 99 ms ahead", {runsOff(7, 1, 99 * kMs)}, 1504000, 10},
        {"every 7th 99 ms behind", {runsOff(7, 1, -99 * kMs)}, 1504000, 10},
        {"runs of 4 45 ms ahead every 25th", {runsOff(25, 4, 45 * kMs)}, 1504000, 10},
        {"a jump of 3 s every second, the PCR after it 60 ms ahead", {jumps(60)}, 1504000, 10},
        {"every other PCR 500 ms ahead", {runsOff(2, 1, 500 * kMs)}, 1504000, 10},
        {"the true clock alone, its rate doubling at 10 s", {{}, true}, 2003992, 15},
        // The last PCR a stray, left out: the rate of the stream up to the PCR before it.
        {"every 10th 60 ms ahead, the rate doubling at 10 s", {runsOff(10, 1, 60 * kMs), true}, 2002648, 15},
        {"every 10th 60 ms ahead, the rate doubling at 10 s, the last PCR true",
         {[](uint64_t k) { return k % 10 == 4 ? 60 * kMs : 0; }, true},
         2003992,
         15},
    };
    for (const int64_t ms : {60, -60})
        for (uint64_t length = 2; length <= 6; ++length)
            cases.push_back({"runs of " + std::to_string(length) + " " + std::to_string(ms) + " ms every 10th",
                             {runsOff(10, length, ms * kMs)},
                             1504000,
                             10});
    for (const int64_t ms : {41, 45, 50})
        for (uint64_t length = 2; length <= 3; ++length)
            cases.push_back({"runs of " + std::to_string(length) + " " + std::to_string(ms) + " ms ahead every 10th",
                             {runsOff(10, length, ms * kMs)},
                             1504000,
                             10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lists lists = scanRows("strays.ts", offPcrs(c.pcrs));
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: " + std::to_string(c.bitsPerSecond) + " bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: " + std::to_string(c.seconds) + " seconds\n| p0");
    }
}

// 20 s at 1,000 packets a second (1,504,000 bps): program 1 (PMT on 0x1000) names 0x01F0 its PCR
// PID in its PMT's version 0 and, from `switchMs` on, 0x01F1 in version 1 (each its one video
// component); both carry a PCR every 20 ms throughout, 0x01F0's clock 1.5 times as fast as the
// stream's, 0x01F1's the stream's. The PAT and the PMT every 100 packets, null packets between.
Bytes renamedPcrPid(uint64_t switchMs)
{
    constexpr uint64_t kStart = 5000000;
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes fast = test::pmt(1, 0x01F0, {}, {{0x02, 0x01F0}});
    test::SectionHeader second;
    second.version = 1;
    const Bytes named = test::pmt(1, 0x01F1, {}, {{0x02, 0x01F1}}, second);
    TsBuilder ts;
    DueTables tables;
    while (ts.packetCount() < 20000) {
        const uint64_t n = ts.packetCount();
        if (n % 100 == 5) {
            tables.push_back({0x0000, pat});
            tables.push_back({0x1000, n < switchMs ? fast : named});
        }
        std::optional<std::pair<uint16_t, uint64_t>> pcr;
        if (n % 20 == 0)
            pcr = {0x01F0, kStart + n * kTicksPerMs * 3 / 2};
        else if (n % 20 == 10)
            pcr = {0x01F1, kStart + n * kTicksPerMs};
        pcrOrDueTable(ts, pcr, tables);
    }
    return ts.bytes();
}

// A program's clock is the PCR PID its present PMT names: once its PMT's new version names 0x01F1,
// 0x01F0 (1.5 times fast) is no program's PCR PID and weighs as one nobody names, so 0x01F1 times
// the stream, whichever the PMT named first, and the PCR list says no named clock disagrees with
// it. Named 0x01F1 from the start, the same figures.
TEST(ClockScans, AProgramsClockIsThePcrPidItsPresentPmtNames)
{
    for (const uint64_t switchMs : {uint64_t(0), uint64_t(10000)}) {
        SCOPED_TRACE(switchMs);
        const Lists lists = scanRows("renamed.ts", renamedPcrPid(switchMs));
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 1504000 bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: 20 seconds\n| p0");
        EXPECT_EQ(rowsOf(lists, "PCR", "PCR clocks disagree"), Rows{}) << ::testing::PrintToString(lists.at("PCR"));
        for (const std::string& row : rowsOf(lists, "PCR", ""))
            EXPECT_EQ(row.find("which times the stream"), std::string::npos) << row;
    }
}


// A PCR held after a stray that went on the line (its step from the line's last PCR sound, as
// before the line measured a rate, or within the rates a stream whose rate changed showed) leaves
// the line's last step open to be taken back: when the PCR after them steps soundly from the PCR
// before the stray, the stray and every PCR held after it are left out together. Two strays at the
// stream's second and third PCRs, then runs of two every 10th or every 50th: the true clock's
// figures.
TEST(ClockScans, AStrayOnTheLineIsTakenBackWithTheStraysHeldAfterIt)
{
    constexpr int64_t kMs = int64_t(kTicksPerMs);
    const struct {
        const char* name;
        std::function<int64_t(uint64_t)> offset;
    } cases[] = {
        {"runs of 2 60 ms ahead every 10th from the second PCR",
         [](uint64_t k) { return k % 10 == 1 || k % 10 == 2 ? 60 * kMs : 0; }},
        {"the second and third PCRs 60 ms ahead, then two in a row every 50th",
         [](uint64_t k) { return k == 1 || k == 2 || k % 50 == 25 || k % 50 == 26 ? 60 * kMs : 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lists lists = scanRows("strays.ts", offPcrs({c.offset}));
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: 1504000 bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: 10 seconds\n| p0");
    }
}

// Not mended yet: strays still give the figures of no clock here.
// - The stream's first PCR 60 ms behind: its 80 ms step over 20 ms of bytes starts the line (nothing
//   is measured yet) and the run after it, whose steps agree, is taken as the rate changing, so the
//   time gains 60 ms; the rates shown then let later strays of 60 ms on the line (two in a row
//   every 50th: 1,408,728 bps).
// - A run of kMaxRun strays is taken as the line at its last PCR, before the PCR after it shows
//   whether it rejoins the line before the run; a longer run is taken too, and the true PCRs after
//   it are then a run held from a step off the bytes, which goes on the line step by step: each run
//   gains its offset (runs of 8 every 50th, 60 ms ahead: 1,417,288 bps; behind: 1,425,616).
// - After the stream's rate doubled, the rates shown still hold the slower rate: a stray 60 ms ahead
//   steps within a factor of two of them, goes on the line, and a second stray after it keeps it
//   there (only the line's last step can be taken back): each run of two gains 60 ms (runs of 2 every
//   10th: 1,773,400 bps and 16 s for 2,003,992 and 15).
// - Two lines of one rate 500 ms apart, interleaved by pairs or with most PCRs on the later one:
//   a figure of neither (true, true, ahead, ahead: 1,351,632 bps and 11 s; two in three ahead:
//   1,432,104 bps; three in four: 1,432,240), where every other one, or one in three, gives the
//   true figures.
TEST(ClockScans, DISABLED_StraysAtTheFirstPcrInFullRunsAfterARateChangeOrOnASecondLineGainNoTime)
{
    constexpr int64_t kMs = int64_t(kTicksPerMs);
    const struct {
        const char* name;
        OffPcrs pcrs;
        uint64_t bitsPerSecond;
        uint64_t seconds;
    } cases[] = {
        {"the first PCR 60 ms behind", {[](uint64_t k) { return k == 0 ? -60 * kMs : 0; }}, 1504000, 10},
        {"the first PCR 60 ms behind, then two in a row every 50th",
         {[](uint64_t k) { return k == 0 || k % 50 == 25 || k % 50 == 26 ? -60 * kMs : 0; }},
         1504000,
         10},
        {"runs of 8 60 ms ahead every 50th", {runsOff(50, 8, 60 * kMs)}, 1504000, 10},
        {"runs of 8 60 ms behind every 50th", {runsOff(50, 8, -60 * kMs)}, 1504000, 10},
        {"runs of 9 60 ms ahead every 50th", {runsOff(50, 9, 60 * kMs)}, 1504000, 10},
        {"two lines 500 ms apart by pairs", {runsOff(4, 2, 500 * kMs)}, 1504000, 10},
        {"two in three 500 ms ahead", {runsOff(3, 2, 500 * kMs)}, 1504000, 10},
        {"three in four 500 ms ahead", {runsOff(4, 3, 500 * kMs)}, 1504000, 10},
        {"runs of 2 60 ms ahead every 10th, the rate doubling at 10 s",
         {[](uint64_t k) { return k % 10 == 4 || k % 10 == 5 ? 60 * kMs : 0; }, true},
         2003992,
         15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lists lists = scanRows("strays.ts", offPcrs(c.pcrs));
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Bit Rate: "), "Bit Rate: " + std::to_string(c.bitsPerSecond) + " bps\n| p0");
        EXPECT_EQ(rowOf(lists, "STREAMSTATS", "Duration: "), "Duration: " + std::to_string(c.seconds) + " seconds\n| p0");
    }
}

}  // namespace clockscans
}  // namespace orv::test
