// A stopped scan says one thing of one part read: its packet counts, its PID list, its health check
// and its tables all speak of the packets routed up to the Stop (the reader's read-ahead is no part
// of it), it says nothing of a file it could not yet tell to be a transport stream or not, and
// every row that calls something absent says it is of the part read, judged from where a table
// first named the PID, whenever that table came. Each scan is stopped by a hook at an event of the
// scan (a packet routed, the reader waiting for the next bytes), never at a moment of the clock,
// and its lists are held to the check every scan test makes (listDisagreements).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "StopAtPacket.h"
#include "WholeRoad.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/FileSource.h"
#include "engine/core/scan/TsInputChain.h"
#include "support/ListAgreement.h"
#include "support/SectionBuilder.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"

namespace orv::test::onepartread {
namespace {

// The rows of a list as lines, their lengths of stream ("0.31 s", "12 s") as "N s": where a Stop
// lands moves them by a packet or two.
std::vector<std::string> linesOf(WholeRoad& road, const std::string& list)
{
    static const std::regex seconds(R"(\b[0-9]+(\.[0-9]+)? s\b)");
    const ListLines lists = road.lists();
    std::vector<std::string> lines;
    if (lists.count(list) == 0)
        return lines;
    for (const std::string& line : lists.at(list))
        lines.push_back(std::regex_replace(line, seconds, "N s"));
    return lines;
}

// The PID list's row of a PID, as a line with "N s" for its lengths; "" when there is none.
std::string pidRow(WholeRoad& road, uint16_t pid)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X|", unsigned(pid));
    for (const std::string& line : linesOf(road, "PIDLIST"))
        if (line.rfind(text, 0) == 0)
            return line;
    return "";
}

// One scan of the input stopped from the routing thread once `stopAt` packets of `pid` were
// routed (and the sections of the packets before handed on). The input it stops is not waited for
// to let go of the routing thread, which stops it.
bool scanStoppedAtPacket(WholeRoad& road, const std::string& input, uint16_t pid, int stopAt)
{
    StopAtPacket tap(road.engine(), stopAt);
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    EXPECT_EQ(router.addPacketTap(pid, &tap), 0);
    road.afterSwitches = [](Engine&) { timing::readerStopLimit.set(std::chrono::milliseconds(20)); };
    EXPECT_EQ(road.scan(input), 1);
    road.afterSwitches = nullptr;
    router.removePacketTap(&tap);
    return tap.stopped();
}

// One scan of the input stopped while its reader waits for more bytes, having handed the
// demultiplexer the first `bytes` of the file (and the demultiplexer having taken what it could of
// them): an input that stalls, and a Stop at a point of the bytes no packet marks.
bool scanStoppedAfterBytes(WholeRoad& road, const std::string& input, size_t bytes)
{
    Signal stalled;
    std::atomic<bool> stopped{false};
    road.fileSource()->setReadPlan({bytes});
    road.fileSource()->setStallAfter(1, [&stalled] { stalled.raise(); });
    std::thread stopper([&] {
        if (stalled.waitFor(std::chrono::seconds(60)))
            stopped = road.engine().abort() == 0;
    });
    const int result = road.scan(input);
    stopper.join();
    road.fileSource()->setStallAfter(0, {});
    road.fileSource()->setReadPlan({});
    return result == 1 && stopped.load();
}

// A program of a PAT, a PMT (video 0x0101, audio 0x0102), an SDT and a NIT, each first in the
// first packets of the stream (the PAT the very first) and again every 1000 packets, after `junk`
// bytes that hold no sync byte; PCRs every 100 packets on 0x0100 (0.1 ms a packet), the audio in
// every 10th packet.
std::string writeProgram(const std::string& path, size_t junk = 0, bool randomJunk = false)
{
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}, {0x03, 0x0102}});
    const Bytes sdt = test::sdt(true, 1, 2, {{1, false, false, 4, false, serviceDescriptor(0x01, "P", "One")}});
    const Bytes nit = test::nit(true, 2, networkNameDescriptor("Net"), {});
    TsBuilder ts;
    if (junk > 0 && randomJunk) {
        // Any byte, 0x47 among them: no run of them shows a stream.
        std::mt19937 random(7);
        Bytes bytes(junk);
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
        ts.raw(bytes);
    } else if (junk > 0) {
        ts.garbage(junk, 0x00);
    }
    for (int i = 0; i < 3000; ++i) {
        const int slot = i % 1000;
        if (slot == 0)
            ts.section(0x0000, pat);
        else if (slot == 1)
            ts.section(0x1000, pmt);
        else if (slot == 2)
            ts.section(0x0011, sdt);
        else if (slot == 3)
            ts.section(0x0010, nit);
        else if (i % 100 == 4)
            ts.pcrPacket(0x0100, uint64_t(i) * 2700);
        else if (i % 10 == 5)
            ts.pes(0x0102, pesOfLength(0xC0, 150));
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(path);
}

// Stopped before the bytes read could tell whether the file holds a transport stream (fewer than
// the packet and the three after it that confirm a packet start), the scan ends as one stopped
// before its first packet: into a folder that holds a whole scan's files it writes nothing (they
// stay byte for byte), and its one row says that no transport stream was found in the bytes read
// before the Stop (never that nothing was read, nor that the file holds none). Also after bytes
// without a sync byte, or of any value: the scan had not found where the stream starts.
TEST(OnePartRead, AStopBeforeTheBytesReadShowAStreamEndsAsAStopBeforeItBegan)
{
    struct Case {
        const char* name;
        size_t junk;     // bytes without a sync byte before the stream
        bool random;     // the junk bytes are of any value
        size_t handed;   // bytes the reader handed on before it stalled
        const char* read;  // what the row says was read
    };
    const Case cases[] = {
        {"the stream's first 300 bytes", 0, false, 300, "300 bytes"},
        {"1000 bytes without sync, then the stream's first 300", 1000, false, 1300, "1300 bytes"},
        {"a megabyte of random bytes before the stream, all of it read", 1000000, true, 1000000, "1.0 MB"},
        {"a megabyte of random bytes before the stream, 45,000 of them read", 1000000, true, 45000, "45.0 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder inputs;
        const std::string input = writeProgram(inputs.path() + "/program.ts", c.junk, c.random);
        TempFolder saves;
        WholeRoad road({}, {}, nullptr, saves.path());
        ASSERT_EQ(road.scan(input), 1);
        EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Whole), std::vector<std::string>{});
        const FolderBytes whole = road.outputs();
        ASSERT_TRUE(whole.count("demultiplexed/program.ts/Pids.txt"));

        ASSERT_TRUE(scanStoppedAfterBytes(road, input, c.handed));
        EXPECT_TRUE(road.outputs() == whole) << "the files of the whole scan changed";
        EXPECT_EQ(road.listsWithRows(), stoppedBeforeItBeganLists(c.read));
    }
}

// Stopped just after the first packets (the PAT's, which completes a section and ends the routing
// of its batch; then the PMT's): too few to make three in a row, but each start verified by the
// packets after it. The input holds a transport stream: no row says it holds none, its packet size
// is given, and every list with nothing to show says so of the part read ("No Mpeg Programs found
// before the scan was stopped").
TEST(OnePartRead, AStopJustAfterTheFirstPacketsNeverCallsAStreamNoTransportStream)
{
    TempFolder inputs;
    const std::string input = writeProgram(inputs.path() + "/program.ts");
    struct Case {
        const char* name;
        uint16_t pid;  // the PID whose first packet the Stop comes after
        const char* programs;  // the program list's first row
    };
    const Case cases[] = {
        {"after the PAT, the first packet", 0x0000,
         "No Mpeg Programs found before the scan was stopped|-|-|-|-| p0 i0 k0"},
        {"after the PMT, the second packet", 0x1000,
         "1|0x0101|Program 1 MPEG-2 Video Stream|-|No packets before the scan was stopped (length unknown)| p0 i0 k0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        ASSERT_TRUE(scanStoppedAtPacket(road, input, c.pid, 1));
        EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Stopped), std::vector<std::string>{});
        const ListLines lists = road.lists();
        for (const auto& [name, rows] : lists) {
            EXPECT_EQ(rowsWith(rows, "No transport stream"), std::vector<std::string>{}) << name;
            EXPECT_EQ(rowsWith(rows, "Scan.StoppedBeforeStart"), std::vector<std::string>{}) << name;
        }
        EXPECT_EQ(rowsWith(lists.at("STREAMSTATS"), "TS packet size: ").at(0), "TS packet size: 188 bytes\n| p0 i0 k0");
        ASSERT_FALSE(lists.at("PROGLIST").empty());
        EXPECT_EQ(lists.at("PROGLIST").front().rfind(c.programs, 0), 0u) << lists.at("PROGLIST").front();
    }
}

// One PAT of 40 programs on PMT PIDs 0x0101 to 0x0128, then their PMTs in program order (each
// naming a video PID 0x0201 on, which carries nothing), then null packets, PCRs every 5 packets
// (0.1 ms a packet). The reader hands the whole file to the demultiplexer in one piece, so at the
// Stop, after program 10's PMT was routed, it has read the PMTs of programs 11 to 40 ahead of the
// routing. What the scan read is what it routed: the tables take no PMT past the Stop, the PMT PID
// of every program whose PMT a list calls read carries packets in its PID list row, and programs
// 11 to 40 are counted as not read before the Stop (as information: the part read ran far less
// than a PMT's period after the PAT), their PMT PIDs said to carry no packets in the part read.
TEST(OnePartRead, APidWhosePmtAListCallsReadHasPacketsInItsRow)
{
    constexpr uint16_t kPrograms = 40;
    std::vector<PatEntry> entries;
    for (uint16_t n = 1; n <= kPrograms; ++n)
        entries.push_back({n, uint16_t(0x0100 + n)});
    TsBuilder ts;
    const auto pcr = [&ts] {
        if (ts.packetCount() % 5 == 0)
            ts.pcrPacket(0x1FF0, ts.packetCount() * 2700);
    };
    pcr();
    ts.section(0x0000, test::pat(1, entries));
    for (const PatEntry& entry : entries) {
        pcr();
        const uint16_t video = uint16_t(0x0200 + entry.programNumber);
        ts.section(entry.pid, test::pmt(entry.programNumber, 0x1FF0, {}, {{0x02, video}}));
    }
    while (ts.packetCount() < 2000) {
        pcr();
        ts.nullPackets(1);
    }
    TempFolder inputs;
    const std::string input = ts.writeFile(inputs.path() + "/forty-programs.ts");

    WholeRoad road;
    road.fileSource()->setReadPlan({FileSource::kMaxPiece});
    const bool stopped = scanStoppedAtPacket(road, input, 0x010A, 1);
    road.fileSource()->setReadPlan({});
    ASSERT_TRUE(stopped);
    EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Stopped), std::vector<std::string>{});
    EXPECT_EQ(rowsWith(road.lists()["VIOLATIONS"], "PAT.ProgramsNot"),
              std::vector<std::string>{"PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 30 programs no PMT of which was "
                                       "read before the scan was stopped: programs 11, 12, 13, 14, 15, 16, 17, 18 "
                                       "and 22 more| p0 i0 k0"});
    EXPECT_TRUE(rowsWith(road.lists()["PROGLIST"], "Program 11 ").empty());
    EXPECT_EQ(pidRow(road, 0x010A).find("No packets"), std::string::npos) << pidRow(road, 0x010A);
    EXPECT_EQ(pidRow(road, 0x010B),
              "0x010B|Program 11 PMT|0.0||No packets in the N s read before the scan was stopped| p0 i0 k0");
}

// Programs 1 and 2 on PMT PIDs 0x0101 and 0x0102; program 1's PMT names a video PID 0x0201 that
// carries nothing, program 2's PMT is never sent; PCRs every 5 packets on 0x0100 at 10 ms a packet.
// The PAT comes late (12.5 s in, once) or early (from the first packet, every 100 packets, with
// program 1's PMT after it). Stopped 12.5 s in: just after the late PAT, the PIDs it names and the
// PMT it never led to were named too late for the part read to show them missing, and the rows
// say what the part read held since the PAT named them, as information, whatever the part read ran
// before the PAT; after
// the early PAT, the part read ran the PID's period after the PAT named them, and the rows call
// them missing, in red, of the part read. No row of either judges the whole input.
TEST(OnePartRead, APidIsJudgedOverThePartReadAfterATableNamedItWheneverThePatCame)
{
    const Bytes pat = test::pat(1, {{1, 0x0101}, {2, 0x0102}});
    const Bytes pmt1 = test::pmt(1, 0x0100, {}, {{0x02, 0x0201}});
    constexpr int kStopPacket = 1250;  // 12.5 s
    const auto write = [&](const std::string& path, bool late) {
        TsBuilder ts;
        for (int i = 0; i < 2000; ++i) {
            if (i % 5 == 0)
                ts.pcrPacket(0x0100, uint64_t(i) * 270000);
            else if (late ? i == kStopPacket - 1 : i % 100 == 1)
                ts.section(0x0000, pat);
            else if (late ? i == kStopPacket + 101 : i % 100 == 2)
                ts.section(0x0101, pmt1);
            else
                ts.nullPackets(1);
        }
        return ts.writeFile(path);
    };
    TempFolder inputs;
    struct Case {
        const char* name;
        std::string input;
        uint16_t stopPid;
        int stopAt;
        std::string pmtPidRow;  // program 2's PMT PID
        std::string pidError;   // the health check's PID_error line
    };
    const Case cases[] = {
        {"the PAT 12.5 s in, stopped just after it", write(inputs.path() + "/late.ts", true), 0x0000, 1,
         "0x0102|Program 2 PMT|0.0||No packets in the N s read since a table named it before the scan was stopped| "
         "p0 i0 k0",
         "PID_error: 2 PIDs occur without a data stream, each named by a table less than N s before the scan was "
         "stopped| p0 i0 k0"},
        {"the PAT from the start, stopped 12.5 s in", write(inputs.path() + "/early.ts", false), 0x0100,
         kStopPacket / 5,
         "0x0102|Program 2 PMT|0.0||PID not transmitted in the N s read before the scan was stopped| p1 i0 k0",
         "PID_error: 2 PIDs occur without a data stream (e.g. multiplexing error) in the N s read before the scan was "
         "stopped| p1 i0 k0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        ASSERT_TRUE(scanStoppedAtPacket(road, c.input, c.stopPid, c.stopAt));
        EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Stopped), std::vector<std::string>{});
        EXPECT_EQ(pidRow(road, 0x0102), c.pmtPidRow);
        std::vector<std::string> pidError;
        for (const std::string& line : linesOf(road, "STREAMSTATS"))
            if (line.rfind("PID_error", 0) == 0)
                pidError.push_back(line);
        EXPECT_EQ(pidError, std::vector<std::string>{c.pidError});
        EXPECT_EQ(rowsWith(linesOf(road, "STREAMSTATS"), "Duration: "),
                  std::vector<std::string>{"Duration: 12 seconds read before the scan was stopped\n| p0 i0 k0"});
    }
}

// PCRs every 5 packets on 0x0100 at 10 ms a packet, 60 s. Program 1 on PMT PID 0x0101, its PMT every
// 50 packets: version 0 names audio 0x0201 (until 1 s), version 1 drops it (1 s to 45 s), version 2
// names it again (from 45 s); 0x0201 never carries a packet. The PAT, every 50 packets, lists
// program 1 until 47 s, then in its version 1 programs 2 to 201 too, on PMT PIDs 0x0102 to 0x01C9
// that carry nothing. A PID named anew is judged over the stretch since its present naming began:
// stopped 50.7 s in, the audio PID, named for 5.7 s since it came back (6.7 s in all, under its
// period), and the 200 PMT PIDs, named 3.7 s before, are not called missing, and their rows speak
// of that stretch; stopped 58.5 s in, past the period of both, they are, in red. The health check
// counts as missing only those the stretch since their naming shows so.
TEST(OnePartRead, APidNamedAnewIsJudgedSinceItsPresentNaming)
{
    SectionHeader v1;
    v1.version = 1;
    SectionHeader v2;
    v2.version = 2;
    const Bytes pmts[] = {test::pmt(1, 0x0100, {}, {{0x02, 0x0301}, {0x04, 0x0201}}),
                          test::pmt(1, 0x0100, {}, {{0x02, 0x0301}}, v1),
                          test::pmt(1, 0x0100, {}, {{0x02, 0x0301}, {0x04, 0x0201}}, v2)};
    std::vector<PatEntry> many{{1, 0x0101}};
    for (uint16_t n = 2; n <= 201; ++n)
        many.push_back({n, uint16_t(0x0100 + n)});
    const std::vector<Bytes> pats = {test::pat(1, {{1, 0x0101}}), test::pat(1, many, v1)};
    TsBuilder ts;
    for (int i = 0; i < 6000; ++i) {
        if (i % 5 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 270000);
        else if (i % 50 == 1)
            ts.sections(0x0000, {pats[i < 4700 ? 0 : 1]});
        else if (i % 50 == 2)
            ts.section(0x0101, pmts[i < 100 ? 0 : i < 4500 ? 1 : 2]);
        else if (i % 5 == 3)
            ts.pes(0x0301, pesOfLength(0xE0, 150));
        else
            ts.nullPackets(1);
    }
    TempFolder inputs;
    const std::string input = ts.writeFile(inputs.path() + "/named-anew.ts");
    struct Case {
        const char* name;
        int stopAt;  // PCR packets
        std::string audioRow;
        std::string pmtPidRow;  // program 2's
        std::string pidError;
    };
    const Case cases[] = {
        {"stopped 50.7 s in", 1014,
         "0x0201|Program 1 MPEG-2 Audio Stream|0.0||No packets in the N s read since a table named it before the scan "
         "was stopped| p0 i0 k0",
         "0x0102|Program 2 PMT|0.0||No packets in the N s read since a table named it before the scan was stopped| "
         "p0 i0 k0",
         "PID_error: 201 PIDs occur without a data stream, each named by a table less than N s before the scan "
         "was stopped| p0 i0 k0"},
        {"stopped 58.5 s in", 1170,
         "0x0201|Program 1 MPEG-2 Audio Stream|0.0||PID not transmitted in the N s read since a table named it before "
         "the scan was stopped| p1 i0 k0",
         "0x0102|Program 2 PMT|0.0||PID not transmitted in the N s read since a table named it before the scan was "
         "stopped| p1 i0 k0",
         "PID_error: 201 PIDs occur without a data stream (e.g. multiplexing error) in the N s read before the scan "
         "was stopped| p1 i0 k0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        ASSERT_TRUE(scanStoppedAtPacket(road, input, 0x0100, c.stopAt));
        EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Stopped), std::vector<std::string>{});
        EXPECT_EQ(pidRow(road, 0x0201), c.audioRow);
        EXPECT_EQ(pidRow(road, 0x0102), c.pmtPidRow);
        std::vector<std::string> pidError;
        for (const std::string& line : linesOf(road, "STREAMSTATS"))
            if (line.rfind("PID_error", 0) == 0)
                pidError.push_back(line);
        EXPECT_EQ(pidError, std::vector<std::string>{c.pidError});
    }
}

}  // namespace
}  // namespace orv::test::onepartread
