// A stopped scan's rows speak of the part read, not of the capture.
//
// A generated program is scanned whole and stopped at a chosen packet of its video PID (a tap on
// the routing thread gives the Stop, so where it lands is a count of packets, not a time). Every
// row that measures a stretch says it of the part read ("... read before the scan was stopped"),
// and no row calls missing, in red, a PID, table or section that the part read was too short to
// find: the audio PID whose first packet comes after the Stop, the ECM PID, the PMT of the second
// program, the EIT present/following the SDT promises, the NIT and TDT. The same stream scanned
// whole keeps its own words ("of the capture"). Without a PCR the part read has no known length,
// and the rows say what was not seen before the Stop. A scan stopped before it read a packet says
// nothing of the file's transport stream.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "StopAtPacket.h"
#include "WholeRoad.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/scan/TsInputChain.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::stoppedwords {
namespace {

constexpr uint16_t kPcrPid = 0x0100;
constexpr uint16_t kVideoPid = 0x0101;
constexpr uint16_t kAudioPid = 0x0102;  // its first packet is the 5000th of the stream
constexpr uint16_t kEcmPid = 0x0500;    // named by the PMT, never sent
constexpr int kPackets = 8000;          // 0.8 s at 0.1 ms a packet
constexpr int kFirstAudioPacket = 5000;
constexpr int kStopAtVideoPacket = 2700;  // about the 3000th packet: 0.3 s read

PacketFields videoPacket()
{
    PacketFields fields;
    fields.pid = kVideoPid;
    fields.payload = Bytes(184, 0x00);
    return fields;
}

// Program 1 (PMT 0x1000: video, audio, an ECM PID) and program 2 (PMT 0x1001, never sent); an SDT
// of service 1 that promises EIT present/following, sent once; no NIT, EIT or TDT. The PAT and the
// PMT come every 1000 packets, a PCR every 100 (when `clock`), the audio every 10th packet from
// kFirstAudioPacket, and video in every other packet. `silentPcrPid`: without a clock, the PMT
// names kPcrPid its PCR PID all the same.
std::string writeStream(const std::string& path, bool clock, bool silentPcrPid = false)
{
    const Bytes pat = test::pat(1, {{1, 0x1000}, {2, 0x1001}});
    const Bytes pmt = test::pmt(1, clock || silentPcrPid ? kPcrPid : 0x1FFF, caDescriptor(0x0100, kEcmPid),
                                {{0x02, kVideoPid}, {0x04, kAudioPid}});
    const Bytes sdt = test::sdt(true, 1, 2, {{1, false, true, 4, false, serviceDescriptor(0x01, "P", "One")}});
    TsBuilder ts;
    for (int i = 0; i < kPackets; ++i) {
        if (i % 100 == 0 && clock)
            ts.pcrPacket(kPcrPid, uint64_t(i) * 2700);
        else if (i % 1000 == 1)
            ts.section(0x0000, pat);
        else if (i % 1000 == 2)
            ts.section(0x1000, pmt);
        else if (i == 3)
            ts.section(0x0011, sdt);
        else if (i >= kFirstAudioPacket && i % 10 == 5)
            ts.pes(kAudioPid, pesOfLength(0xC0, 150));
        else
            ts.packet(videoPacket());
    }
    return ts.writeFile(path);
}

struct Scanned {
    bool stopped = false;
    std::map<std::string, std::vector<RecordedRow>> lists;
};

Scanned scan(const std::string& input, int stopAt)
{
    WholeRoad road;
    StopAtPacket tap(road.engine(), stopAt);
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    EXPECT_EQ(router.addPacketTap(kVideoPid, &tap), 0);
    EXPECT_EQ(road.scan(input), 1);
    router.removePacketTap(&tap);
    Scanned s;
    s.stopped = tap.stopped();
    for (const std::string& name : everyListName())
        if (const RecordingListView* view = road.listView(name))
            s.lists[name] = view->rows;
    EXPECT_EQ(listDisagreements(cellsOf(s.lists), s.stopped ? ScanEnd::Stopped : ScanEnd::Whole),
              std::vector<std::string>{});
    return s;
}

// A row's text with every length of stream ("0.31 s") as "N s": where a Stop lands moves it by a
// packet or two.
std::string withoutSeconds(const std::string& text)
{
    static const std::regex seconds(R"(\b[0-9]+(\.[0-9]+)? s\b)");
    return std::regex_replace(text, seconds, "N s");
}

// The first row of the list with a cell that holds `text`, as "cell|cell|... p<priority>", its
// lengths of stream as "N s"; "" when none.
std::string rowWith(const Scanned& s, const std::string& list, const std::string& text)
{
    for (const RecordedRow& row : s.lists.at(list)) {
        std::string line;
        bool found = false;
        for (const std::string& cell : row.cells) {
            found = found || cell.find(text) != std::string::npos;
            line += cell + "|";
        }
        if (found)
            return withoutSeconds(line) + " p" + std::to_string(row.priority);
    }
    return "";
}

// The comment (last cell) and priority of the row of a PID in a list whose first or second cell is
// the PID; "" when there is none.
std::string pidRow(const Scanned& s, const std::string& list, uint16_t pid)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(pid));
    for (const RecordedRow& row : s.lists.at(list))
        if (row.cells.size() > 2 && (row.cells[0] == text || row.cells[1] == text))
            return withoutSeconds(row.cells.back()) + " p" + std::to_string(row.priority);
    return "";
}

bool anyRowWith(const Scanned& s, const std::string& text)
{
    for (const auto& [name, rows] : s.lists)
        for (const RecordedRow& row : rows)
            for (const std::string& cell : row.cells)
                if (cell.find(text) != std::string::npos)
                    return true;
    return false;
}

// A row of one list, found by a text of it, as a scan read to its end and as the stopped scan say it.
struct Words {
    const char* list;
    const char* find;  // a text of the row
    std::string whole;
    std::string stopped;
};

void expectWords(const Scanned& whole, const Scanned& stopped, std::span<const Words> cases)
{
    for (const Words& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.find);
        EXPECT_EQ(rowWith(whole, c.list, c.find), c.whole);
        EXPECT_EQ(rowWith(stopped, c.list, c.find), c.stopped);
    }
}

TEST(StoppedScanWords, AStoppedScanSpeaksOfThePartRead)
{
    TempFolder folder;
    const std::string input = writeStream(folder.path() + "/program.ts", true);

    const Scanned whole = scan(input, 0);
    ASSERT_FALSE(whole.stopped);
    const Scanned stopped = scan(input, kStopAtVideoPacket);
    ASSERT_TRUE(stopped.stopped);

    const Words cases[] = {
        {"STREAMSTATS", "Duration: ", "Duration: 0 seconds\n| p0",
         "Duration: 0 seconds read before the scan was stopped\n| p0"},
        {"STREAMSTATS", "NIT_actual_error",
         "NIT_actual_error: no NIT sections found on expected pid for the N s of the capture| p0",
         "NIT_actual_error: no NIT sections found on expected pid for the N s read before the scan was stopped| p0"},
        {"STREAMSTATS", "TDT_error",
         "TDT_error: no TDT sections on expected pid for the N s of the capture| p0",
         "TDT_error: no TDT sections on expected pid for the N s read before the scan was stopped| p0"},
        {"STREAMSTATS", "PID_error",
         "PID_error: 2 PIDs occur without a data stream in the N s of the capture| p0",
         "PID_error: 3 PIDs occur without a data stream in the N s read before the scan was stopped| p0"},
        {"REPETITION", "SDT", "SDT (0x42)|0x0011|1|0|-|-|Not repeated in the N s of the capture| p0",
         "SDT (0x42)|0x0011|1|0|-|-|Not repeated in the N s read before the scan was stopped| p0"},
        {"EITPFLIST", "One", "One|0|1|0 events|not seen for the N s of the capture after the SDT| p0",
         "One|0|1|0 events|not seen for the N s read after the SDT before the scan was stopped| p0"},
        {"VIOLATIONS", "program 2",
         "PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x1001) for program 2 but PMT was not sent| p1",
         "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 1 program no PMT of which was read before the scan was "
         "stopped: program 2| p0"},
        {"VIOLATIONS", "Service 1 EITpf",
         "EITpf.ShortCapture|Service 1 EITpf information not seen for the N s of the capture after the SDT "
         "signalled it (EITpf=1)| p0",
         "EITpf.ShortCapture|Service 1 EITpf information not seen for the N s read after the SDT signalled it "
         "before the scan was stopped (EITpf=1)| p0"},
    };
    expectWords(whole, stopped, cases);

    // The audio PID came after the Stop: no list calls it missing, in red or at all.
    EXPECT_EQ(pidRow(whole, "PIDLIST", kAudioPid).find("not transmitted"), std::string::npos);
    const std::string notYet = "No packets in the N s read before the scan was stopped p0";
    EXPECT_EQ(pidRow(stopped, "PIDLIST", kAudioPid), notYet);
    EXPECT_EQ(pidRow(stopped, "PROGLIST", kAudioPid), notYet);
    EXPECT_EQ(pidRow(stopped, "AUDIOLIST", kAudioPid), notYet);
    EXPECT_EQ(pidRow(whole, "EMMECM", kEcmPid), "No Sections in the N s read after its PMT p0");
    EXPECT_EQ(pidRow(stopped, "EMMECM", kEcmPid),
              "No Sections in the N s read after its PMT before the scan was stopped p0");
    // The ECM PID, named and never sent, is called not transmitted only by a scan that read the
    // PID period.
    EXPECT_EQ(pidRow(whole, "PIDLIST", kEcmPid), "PID not transmitted p1");
    EXPECT_EQ(pidRow(stopped, "PIDLIST", kEcmPid), notYet);
    EXPECT_FALSE(anyRowWith(stopped, "of the capture"));
    EXPECT_FALSE(anyRowWith(stopped, "not transmitted"));
}

TEST(StoppedScanWords, AStoppedScanWithoutAClockSaysWhatItDidNotSeeBeforeTheStop)
{
    TempFolder folder;
    const std::string input = writeStream(folder.path() + "/no-clock.ts", false);
    const Scanned whole = scan(input, 0);
    const Scanned stopped = scan(input, kStopAtVideoPacket);
    ASSERT_TRUE(stopped.stopped);

    const Words cases[] = {
        {"STREAMSTATS", "TDT_error", "TDT_error: TDT sections not seen in the capture (length unknown)| p0",
         "TDT_error: TDT sections not seen before the scan was stopped (length unknown)| p0"},
        {"STREAMSTATS", "PID_error",
         "PID_error: 2 PIDs occur without a data stream in the capture (length unknown)| p0",
         "PID_error: 3 PIDs occur without a data stream before the scan was stopped (length unknown)| p0"},
        {"EMMECM", "0x0500",
         "Program 1 ECM Canal Plus (0x0100)|0x0500|0|-|No Sections in the capture (length unknown)| p0",
         "Program 1 ECM Canal Plus (0x0100)|0x0500|0|-|No Sections before the scan was stopped (length unknown)| p0"},
    };
    expectWords(whole, stopped, cases);
    // Without a known length a whole scan calls the PMT of program 2 missing; a stopped one says
    // none of it was read before the Stop, as information.
    EXPECT_NE(rowWith(whole, "VIOLATIONS", "PAT.ProgramMissing"), "");
    EXPECT_EQ(rowWith(stopped, "VIOLATIONS", "program 2"),
              "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 1 program no PMT of which was read before the scan was "
              "stopped: program 2| p0");
    EXPECT_EQ(pidRow(stopped, "PIDLIST", kAudioPid), "No packets before the scan was stopped (length unknown) p0");
    EXPECT_FALSE(anyRowWith(stopped, "of the capture"));
    EXPECT_FALSE(anyRowWith(stopped, "in the capture"));
    EXPECT_FALSE(anyRowWith(stopped, "not transmitted"));
}

// A PCR PID the PMT names that sends no PCR: a whole capture without any PCR calls it not sent; a
// stopped scan, which may not have read far enough for its PCRs, says none came in the part read.
TEST(StoppedScanWords, APcrPidWithoutPcrsIsCalledNotSentOnlyByAScanThatReadThePeriod)
{
    TempFolder folder;
    const std::string input = writeStream(folder.path() + "/silent-pcr.ts", false, true);
    const Scanned whole = scan(input, 0);
    const Scanned stopped = scan(input, kStopAtVideoPacket);
    ASSERT_TRUE(stopped.stopped);
    EXPECT_EQ(pidRow(whole, "PCR", kPcrPid), "PCRs not sent p1");
    EXPECT_EQ(pidRow(stopped, "PCR", kPcrPid), "No PCR sent after its PMT before the scan was stopped p0");
    EXPECT_FALSE(anyRowWith(stopped, "in the capture"));
}

// Program 1 (PMT 0x1000, no PCR PID, video on kVideoPid in every other packet) and program 2
// (PMT 0x1001, no CA descriptor, first sent at packet 20000: further than the reader's 2 MiB packet
// ring can be ahead of the Stop); an SDT of service 1 and of service 2, the second free_CA_mode 1;
// a PID no PMT names with 3 PCRs 10 ms apart at the start, the clock's only timing source; 2.4 s at
// 0.1 ms a packet, the PAT and PMT 1 every 1000 packets.
std::string writeLatePmtStream(const std::string& path)
{
    constexpr uint16_t kStrayPcrPid = 0x0500;
    constexpr int kLatePmtPackets = 24000;
    constexpr int kLatePmtFirst = 20000;
    const Bytes pat = test::pat(1, {{1, 0x1000}, {2, 0x1001}});
    const Bytes pmt1 = test::pmt(1, 0x1FFF, {}, {{0x02, kVideoPid}});
    const Bytes pmt2 = test::pmt(2, 0x1FFF, {}, {{0x02, 0x0201}});
    const Bytes sdt = test::sdt(true, 1, 2,
                                {{1, false, false, 4, false, serviceDescriptor(0x01, "P", "One")},
                                 {2, false, false, 4, true, serviceDescriptor(0x01, "P", "Two")}});
    TsBuilder ts;
    for (int i = 0; i < kLatePmtPackets; ++i) {
        if (i == 10 || i == 110 || i == 210)
            ts.pcrPacket(kStrayPcrPid, uint64_t(i) * 2700);
        else if (i % 1000 == 1)
            ts.section(0x0000, pat);
        else if (i % 1000 == 2)
            ts.section(0x1000, pmt1);
        else if (i == 3)
            ts.section(0x0011, sdt);
        else if (i >= kLatePmtFirst && i % 1000 == 4)
            ts.section(0x1001, pmt2);
        else
            ts.packet(videoPacket());
    }
    return ts.writeFile(path);
}

// What a stopped scan did not read it says nothing of: a CA service whose PMT came after the Stop
// is not called in the clear (a scan read to its end, which read that PMT without a CA descriptor,
// calls it so, in red), and the PID the clock times the part read by is the timing source of the
// part read, not of the capture.
TEST(StoppedScanWords, AStoppedScanSaysNothingOfWhatItDidNotRead)
{
    TempFolder folder;
    const std::string input = writeLatePmtStream(folder.path() + "/late-pmt.ts");
    const Scanned whole = scan(input, 0);
    const Scanned stopped = scan(input, kStopAtVideoPacket);
    ASSERT_TRUE(stopped.stopped);
    const Words cases[] = {
        {"SERVICESACTUALTS", "Two", "|Two|0|2|TV|running|1|-|CA service but not scrambled,Unlabelled LCN| p1",
         "|Two|0|2|TV|running|1|-|Unlabelled LCN| p0"},
        {"PCR", "0x0500",
         "PID 0x500|0x0500|3|10ms||3 PCRs sent in the N s of the capture, no Program Association, timing source of "
         "the capture| p0",
         "PID 0x500|0x0500|3|10ms||3 PCRs sent in the N s read before the scan was stopped, no Program Association, "
         "timing source of the part read| p0"},
    };
    expectWords(whole, stopped, cases);
    EXPECT_FALSE(anyRowWith(stopped, "of the capture"));
}

// The scan is stopped as its input starts (the SI tree's root is written), before the reader
// reads a byte: the file is a sound transport stream, and no row says it holds none, nor that the
// scan found no violation or dynamic change in it. The health check says nothing at all: the scan
// read nothing to measure.
TEST(StoppedScanWords, AScanStoppedBeforeItReadAPacketClaimsNoStreamAbsent)
{
    TempFolder folder;
    const std::string input = writeStream(folder.path() + "/program.ts", true);
    WholeRoad road;
    ASSERT_TRUE(scanStoppedAsItStarts(road, input));
    EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Stopped), std::vector<std::string>{});
    const ListLines lists = road.lists();
    EXPECT_EQ(lists.count("STREAMSTATS") ? lists.at("STREAMSTATS") : std::vector<std::string>{},
              std::vector<std::string>{});
    for (const auto& [name, rows] : lists) {
        EXPECT_TRUE(rowsWith(rows, "Transport.NoStream").empty()) << name;
        EXPECT_TRUE(rowsWith(rows, "No SI ").empty()) << name;
    }
}

}  // namespace
}  // namespace orv::test::stoppedwords
