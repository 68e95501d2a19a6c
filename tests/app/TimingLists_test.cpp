// The PID, section, repetition, PCR and stream health lists as a whole scan fills them: a generated
// stream that shows the wiring of the monitors, and facts of the real captures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/endtoend/ScanTiming.h"
#include "core/engine/TempFolder.h"
#include "core/scan/ScanFakes.h"
#include "engine/app/Engine.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/PacketTap.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/engine/ScanEventListener.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/FileSource.h"
#include "engine/core/scan/InputFileList.h"
#include "engine/core/scan/PacketRingBuffer.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/model/timing/PcrAnalyser.h"
#include "model/RecordingViews.h"
#include "orvane/PcrRowKey.h"
#include "support/CaptureNames.h"
#include "support/EverySwitch.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

const Strings kLists = {"VIOLATIONS", "DYNAMICCHANGES", "PIDLIST", "SECTIONLIST", "REPETITION", "PCR", "STREAMSTATS",
                        "EMMECM"};

// One scan through the whole engine with recording views, output into a temporary folder.
struct ListScan {
    TempFolder out;
    TempFolder links;  // the input under another name, when scanned as one
    RecordingViewManager views{kLists, true};
    std::optional<Engine> engine;

    // False when the file is missing.
    bool run(const std::string& path, const char* scanAs = nullptr)
    {
        ScanEventListener events;
        return run(path, scanAs, events, nullptr);
    }
    // The same, with the events going to the given listener, once prepare has seen the engine (and
    // may change the scan's waits).
    bool run(const std::string& path, const char* scanAs, OrvaneScanEventListener& events,
             const std::function<void(Engine&)>& prepare)
    {
        if (!std::filesystem::exists(path))
            return false;
        std::string input = path;
        if (scanAs != nullptr) {
            // Beside the output, not in it: the input's own folder there takes the input's name.
            input = links.path() + "/" + std::filesystem::path(path).filename().string() + scanAs;
            std::filesystem::create_symlink(std::filesystem::absolute(path), input);
        }
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        engine.emplace(&views, options);
        engine->setDemultiplexedFolder(out.path().c_str());
        engine->setSIFolder(out.path().c_str());  // the SI tree documents too: nothing outside the folder
        EXPECT_EQ(engine->addInputFile(input.c_str()), 0);
        FastScanTiming fast;
        if (prepare)
            prepare(*engine);
        EXPECT_EQ(engine->doScan(&events), 1);
        return true;
    }
    const std::vector<RecordedRow>& rows(const std::string& list) { return views.list(list)->rows; }
    Strings lines(const std::string& list)
    {
        Strings out;
        for (const RecordedRow& row : rows(list)) {
            std::string line;
            for (const std::string& cell : row.cells)
                line += (line.empty() ? "" : " | ") + cell;
            if (row.priority)
                line += "  [red]";
            out.push_back(line);
        }
        return out;
    }
    Strings violations()
    {
        Strings out;
        for (const RecordedRow& row : rows("VIOLATIONS"))
            out.push_back(row.cells.size() >= 2 ? row.cells[0] + "|" + row.cells[1] : "");
        return out;
    }
};

std::string capture(const char* file) { return capturePath(file); }

bool contains(const Strings& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Expects each of wanted among the lines, in any order.
void expectAmong(const Strings& lines, const Strings& wanted)
{
    for (const std::string& line : wanted)
        EXPECT_TRUE(contains(lines, line)) << line << "\n" << ::testing::PrintToString(lines);
}

// A stream of `packets` x 0.4 ms at 470,000 bytes per second: a PCR every 40 ms on PID 0x0100 (every
// 100th packet), the sections given one after the other every `every` packets (from the second
// packet on), null packets between; written as `name` into the folder.
std::string steadyStream(const TempFolder& folder, const std::string& name, int packets, int every,
                         const std::vector<std::pair<uint16_t, Bytes>>& sections)
{
    TsBuilder ts;
    for (int i = 0; i < packets; ++i) {
        const size_t slot = size_t(i % every);
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 10800);  // 0.4 ms per packet, in 27 MHz ticks
        else if (slot >= 1 && slot <= sections.size())
            ts.section(sections[slot - 1].first, sections[slot - 1].second);
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(folder.path() + "/" + name);
}

// A stream of 3 s (or `packets` x 0.4 ms) with a PAT every `patEvery` packets.
std::string generatedStream(const TempFolder& folder, int patEvery, int packets = 7500)
{
    SectionHeader header;
    header.tableId = 0x00;
    header.tableIdExtension = 1;
    const Bytes pat = longSection(header, Bytes{0x00, 0x01, 0xF0, 0x00});  // program 1, PMT PID 0x1000
    return steadyStream(folder, "pat" + std::to_string(patEvery) + "-" + std::to_string(packets) + ".ts", packets,
                        patEvery, {{0x0000, pat}});
}

TEST(TimingLists, APatEvery600msIsARepetitionErrorAndAPatError)
{
    for (const int patEvery : {1500, 1250}) {  // 600 ms and 500 ms
        SCOPED_TRACE(patEvery);
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(generatedStream(streams, patEvery)));
        const bool late = patEvery == 1500;
        const std::vector<RecordedRow>& repetition = scan.rows("REPETITION");
        const auto pat = std::find_if(repetition.begin(), repetition.end(),
                                      [](const RecordedRow& r) { return r.cells.at(0) == "PAT (0x00)"; });
        ASSERT_NE(pat, repetition.end());
        EXPECT_EQ(pat->cells.at(5), late ? "600ms" : "500ms");
        // The capture ends 599.6 ms after the last PAT (499.6 ms at 500 ms): a fifth stretch over
        // the limit.
        EXPECT_EQ(pat->cells.at(6), late ? "5 times > 500ms, last sent 0.59 s before the end of the capture" : "");
        EXPECT_EQ(pat->priority, late ? 1 : 0);
        const Strings health = scan.lines("STREAMSTATS");
        EXPECT_EQ(contains(health, "PAT_error_2: 5 times PAT sections did not occur within 0.5s  [red]"), late);
        EXPECT_EQ(contains(health, "PAT_error: 0"), !late);
        EXPECT_EQ(contains(health, "Bit Rate: 3760000 bps\n"), true);
        EXPECT_EQ(contains(scan.violations(), "PAT.Error|5 times PAT sections did not occur within 0.5s"), late);
        const std::vector<RecordedRow>& pcr = scan.rows("PCR");
        ASSERT_EQ(pcr.size(), 1u);
        EXPECT_EQ(pcr[0].cells.at(1), "0x0100");
        EXPECT_EQ(pcr[0].cells.at(3), "40ms");
    }
}

TEST(TimingLists, PcrRowsOfRealCaptures)
{
    ListScan pcrOnly;
    if (!pcrOnly.run(capture("test-025.ts")))
        GTEST_SKIP() << "captures missing";
    ASSERT_EQ(pcrOnly.rows("PCR").size(), 1u);
    const RecordedRow& row = pcrOnly.rows("PCR")[0];
    EXPECT_EQ(row.cells.at(1), "0x0100");
    EXPECT_EQ(row.cells.at(3), "30-46ms");
    // Five of its intervals are more than 40 ms (one of them 40.309 ms), none more than 100 ms.
    EXPECT_EQ(row.cells.at(4), "5");
    EXPECT_EQ(row.cells.at(5), "PCR repetition error (>40ms)");
    EXPECT_EQ(row.cells.at(0), "Program 2064 PCR PID");
    EXPECT_EQ(row.priority, 1);
    EXPECT_EQ(row.key, 2064u * 65536 + 0x100);
    EXPECT_EQ(pcrOnly.views.histogram.calls,
              (Strings{"create PCR Interval Histogram Program 2064 " + std::to_string(row.key)}));

    // PCRs on a PID that no PMT names as PCR PID.
    ListScan unexpected;
    ASSERT_TRUE(unexpected.run(capture("test-072.ts")));
    ASSERT_EQ(unexpected.rows("PCR").size(), 1u);
    EXPECT_EQ(unexpected.rows("PCR")[0].cells.at(1), "0x0065");
    // The scan took the PMT (sent once, right after the PAT): the cell is the video stream's label.
    EXPECT_EQ(unexpected.rows("PCR")[0].cells.at(0), "Program 1 H.264 AVC Video Stream");
    EXPECT_EQ(unexpected.rows("PCR")[0].cells.back(), "Unexpected PCR no Program Association");
    EXPECT_EQ(unexpected.rows("PCR")[0].priority, 1);

    // PCR going backwards and jumping. Four packets of 0x3D have an adaptation_field_length over
    // 183 (212, 255, 215, 238), three of them with PCR_flag set: those are no PCRs. The 44 PCRs
    // left step over 100 ms without indicator 6 times.
    ListScan damaged;
    ASSERT_TRUE(damaged.run(capture("test-143.ts")));
    ASSERT_EQ(damaged.rows("PCR").size(), 1u);
    EXPECT_EQ(damaged.rows("PCR")[0].cells.at(1), "0x003D");
    EXPECT_EQ(damaged.rows("PCR")[0].cells.at(2), "44");
    EXPECT_EQ(damaged.rows("PCR")[0].cells.at(4), "6");
    EXPECT_EQ(damaged.rows("PCR")[0].priority, 1);
    EXPECT_TRUE(contains(damaged.violations(),
                         "PCR.DiscontinuityError|PCR PID (0x003D) has PCR Discontinuity error (>100ms) 6 times"));
    EXPECT_TRUE(contains(damaged.violations(),
                         "Transport.AdaptationFieldError|PID (0x003D) has adaptation field longer than the TS "
                         "packet 4 times"));

    // No PCR at all.
    ListScan none;
    ASSERT_TRUE(none.run(capture("test-184.ts")));
    EXPECT_EQ(none.lines("PCR"), (Strings{"No Timing Source Found | - | - | - | - | -"}));

    // Every PCR PID of a full multiplex: a row and a chart under the same key.
    ListScan mux;
    ASSERT_TRUE(mux.run(capture("test-108.ts")));
    const std::vector<RecordedRow>& rows = mux.rows("PCR");
    ASSERT_EQ(rows.size(), 9u);
    ASSERT_EQ(mux.views.histogram.calls.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string suffix = " " + std::to_string(rows[i].key);
        const std::string& create = mux.views.histogram.calls[i];
        EXPECT_EQ(create.compare(create.size() - suffix.size(), suffix.size(), suffix), 0) << create;
    }
}

// One PCR PID's row of a scan, by its PID cell.
const RecordedRow* pcrRowOf(ListScan& scan, const std::string& pid)
{
    for (const RecordedRow& row : scan.rows("PCR"))
        if (row.cells.size() > 1 && row.cells[1] == pid)
            return &row;
    return nullptr;
}

// A PCR PID a PMT names is "not sent" only once the capture went on for the PCR period (100 ms)
// after the PMT; one that carried a few PCRs says how many. 0.6 s at 470,000 bytes per second
// (0.4 ms a packet): programs 1 to 4 with PCR PIDs 0x0100 (a PCR every 40 ms), 0x0200 (none),
// 0x0300 (three, 40 ms apart) and 0x0400 (none, and its PMT comes only 50 ms before the end).
TEST(TimingLists, APcrPidIsNotSentOnlyOnceTheCaptureCoveredItsPeriod)
{
    constexpr int kPackets = 1500;
    const Bytes pat = test::pat(1, {{1, 0x1000}, {2, 0x1001}, {3, 0x1002}, {4, 0x1003}});
    TsBuilder ts;
    for (int i = 0; i < kPackets; ++i) {
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 10800);
        else if (i >= 550 && i <= 750 && i % 100 == 50)
            ts.pcrPacket(0x0300, uint64_t(i) * 10800);
        else if (i % 250 == 1)
            ts.section(0x0000, pat);
        else if (i % 250 >= 2 && i % 250 <= 4)
            ts.section(uint16_t(0x1000 + i % 250 - 2),
                       test::pmt(uint16_t(i % 250 - 1), uint16_t(0x0100 * (i % 250 - 1)), {},
                                 {{0x02, uint16_t(0x0100 * (i % 250 - 1) + 1)}}));
        else if (i == kPackets - 126)  // 125 packets before the end: 50 ms
            ts.section(0x1003, test::pmt(4, 0x0400, {}, {{0x02, 0x0401}}));
        else
            ts.nullPackets(1);
    }
    TempFolder streams;
    ListScan scan;
    ASSERT_TRUE(scan.run(ts.writeFile(streams.path() + "/few.ts")));
    const RecordedRow* measured = pcrRowOf(scan, "0x0100");
    const RecordedRow* none = pcrRowOf(scan, "0x0200");
    const RecordedRow* few = pcrRowOf(scan, "0x0300");
    const RecordedRow* late = pcrRowOf(scan, "0x0400");
    ASSERT_TRUE(measured && none && few && late) << ::testing::PrintToString(scan.lines("PCR"));
    EXPECT_EQ(measured->cells.at(3), "40ms");
    EXPECT_EQ(none->cells, (Strings{"Program 2 PCR PID", "0x0200", "-", "-", "-", "PCRs not sent"}));
    EXPECT_EQ(none->priority, 1);
    EXPECT_EQ(few->cells, (Strings{"Program 3 PCR PID", "0x0300", "3", "40ms", "",
                                   "3 PCRs sent in the 0.6 s of the capture"}));
    EXPECT_EQ(few->priority, 0);
    EXPECT_EQ(late->cells, (Strings{"Program 4 PCR PID", "0x0400", "-", "-", "-",
                                    "No PCR sent in the 0.05 s of the capture after its PMT"}));
    EXPECT_EQ(late->priority, 0);
    EXPECT_EQ(scan.rows("PCR").size(), 4u) << "a timing source was found";
}

// The captures whose PCR PIDs carry 1 to 4 PCRs: each says how many, none is "not sent", and the
// scan found a timing source.
TEST(TimingLists, PcrPidsWithFewPcrsInRealCaptures)
{
    struct Case {
        const char* file;
        const char* scanAs;
        Strings rows;  // the PCR rows of those PIDs, as the list shows them
    };
    const Case cases[] = {
        {"exiftool-M2TS.mts", ".m2ts", {"Program 1 PCR PID | 0x1001 | 1 | - |  | 1 PCR sent in the capture"}},
        {"test-011.ts", nullptr,
         {"Program 8801 H.264 AVC Video Stream | 0x006E | 4 | 34-35ms |  | 4 PCRs sent in the 0.12 s of the capture",
          "Program 8802 H.264 AVC Video Stream | 0x00D2 | 3 | 34ms |  | 3 PCRs sent in the 0.12 s of the capture",
          "Program 8804 H.264 AVC Video Stream | 0x019A | 4 | 34-35ms |  | 4 PCRs sent in the 0.12 s of the capture",
          "Program 8805 H.264 AVC Video Stream | 0x01FE | 4 | 34-35ms |  | 4 PCRs sent in the 0.12 s of the capture",
          "Program 8806 H.264 AVC Video Stream | 0x0262 | 4 | 34-35ms |  | 4 PCRs sent in the 0.12 s of the capture"}},
        {"test-101.ts", nullptr, {"Shared (3) PCR PID | 0x0100 | 1 | - |  | 1 PCR sent in the capture"}},
        // Its two PCRs are 86 ms apart: a repetition error.
        {"test-139.ts", nullptr,
         {"Program 1 PCR PID | 0x1001 | 2 | 86ms | 1 | 2 PCRs sent in the 0.12 s of the capture  [red]"}},
        {"test-171.11.ts", nullptr,
         {"Program 23584 PCR PID | 0x0100 | 1 | - |  | 1 PCR sent in the capture",
          // Its PMT came before the first PAT (and is timed where it came); the capture is too
          // short to measure its length by.
          "Program 23608 PCR PID | 0x0200 | - | - | - | No PCR sent in the capture after its PMT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ListScan scan;
        if (!scan.run(capture(c.file), c.scanAs))
            continue;
        const Strings lines = scan.lines("PCR");
        for (const std::string& row : c.rows)
            EXPECT_TRUE(contains(lines, row)) << row << "\n" << ::testing::PrintToString(lines);
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("PCRs not sent"), std::string::npos) << line;
            EXPECT_EQ(line.find("No Timing Source Found"), std::string::npos) << line;
        }
    }
}

// A PCR PID whose PCRs come about 190 ms apart (once 0.4 ms): the interval figures show the
// spacing, the row says the intervals over 100 ms are errors, and every interval over 40 ms is a
// repetition error. The accuracy of the PCRs is not measured, and the list says so.
TEST(TimingLists, PcrFiguresDescribeTheSpacing)
{
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}});
    TsBuilder ts;
    int pcrs = 0;
    for (int i = 0; i < 5000; ++i) {  // 2 s
        if (i == 0 || i == 1 || (i > 1 && i % 475 == 0)) {
            ts.pcrPacket(0x0100, uint64_t(i) * 10800);
            ++pcrs;
        } else if (i % 250 == 2) {
            ts.section(0x0000, pat);
        } else if (i % 250 == 3) {
            ts.section(0x1000, pmt);
        } else {
            ts.nullPackets(1);
        }
    }
    const int late = pcrs - 2;  // every interval but the first
    TempFolder streams;
    ListScan scan;
    ASSERT_TRUE(scan.run(ts.writeFile(streams.path() + "/sparse.ts")));
    const RecordedRow* row = pcrRowOf(scan, "0x0100");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cells, (Strings{"Program 1 PCR PID", "0x0100", std::to_string(pcrs), "1-190ms",
                                   std::to_string(late), "Discontinunity without indicator"}));
    EXPECT_EQ(row->priority, 1);
    const Strings health = scan.lines("STREAMSTATS");
    EXPECT_TRUE(contains(health, "PCR_repetition_error: " + std::to_string(late) +
                                     " times PCR interval more than 40 ms without discontinuity indicator  [red]"));
    EXPECT_TRUE(contains(health, "PCR_discontinuity_indicator_error: " + std::to_string(late) +
                                     " times difference between consecutive PCRs exceed 100ms without indicator  "
                                     "[red]"));
    EXPECT_TRUE(contains(health, "PCR_accuracy_error: not measured"));
}

// 0.44 s at 470,000 bytes per second (0.4 ms a packet): program 1 with PCR PID 0x0100, a PCR every
// 100 packets whose values step by pcrStep ticks of 27 MHz (11 PCRs, 10 intervals); `extra` adds
// packets at chosen places.
std::string pcrStepStream(const TempFolder& folder, const std::string& name, uint64_t pcrStep,
                          const std::function<void(TsBuilder&, int)>& extra = {})
{
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}});
    TsBuilder ts;
    for (int i = 0; i < 1100; ++i) {
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i / 100) * pcrStep);
        else if (i % 250 == 2)
            ts.section(0x0000, pat);
        else if (i % 250 == 3)
            ts.section(0x1000, pmt);
        else
            ts.nullPackets(1);
        if (extra)
            extra(ts, i);
    }
    return ts.writeFile(folder.path() + "/" + name);
}

// The findings of a scan whose rule id starts with prefix.
Strings violationsOf(ListScan& scan, const std::string& prefix)
{
    Strings out;
    for (const std::string& v : scan.violations())
        if (v.rfind(prefix, 0) == 0)
            out.push_back(v);
    return out;
}

// The PCR limits are "more than 40 ms" and "more than 100 ms" to the tick of the 27 MHz clock:
// PCRs 40.9 ms apart are 10 repetition errors, which the PCR row, the health check and the
// findings show; the row shows whole milliseconds.
TEST(TimingLists, PcrLimitsHoldToTheTickInAScan)
{
    const std::string repetition = " times PCR interval more than 40 ms without discontinuity indicator";
    struct Case {
        const char* name;
        uint64_t step;  // 27 MHz ticks between PCRs
        Strings row;
        Strings health;
        Strings findings;  // every PCR finding
    };
    const Case cases[] = {
        {"40 ms", 40 * 27000,
         {"Program 1 PCR PID", "0x0100", "11", "40ms", "", "Test Stream Accurate"},
         {"PCR_repetition_error: 0", "PCR_discontinuity_indicator_error: 0"},
         {}},
        {"40.9 ms", 40 * 27000 + 900 * 27,
         {"Program 1 PCR PID", "0x0100", "11", "40ms", "10", "PCR repetition error (>40ms)  [red]"},
         {"PCR_repetition_error: 10" + repetition + "  [red]", "PCR_discontinuity_indicator_error: 0"},
         {"PCR.RepetitionError|10" + repetition,
          "PCR.RepetitionError|PCR PID (0x0100) has PCR repetition error (>40ms) 10 times"}},
        {"100.98 ms", 100 * 27000 + 980 * 27,
         {"Program 1 PCR PID", "0x0100", "11", "100ms", "10", "Discontinunity without indicator  [red]"},
         {"PCR_repetition_error: 10" + repetition + "  [red]",
          "PCR_discontinuity_indicator_error: 10 times difference between consecutive PCRs exceed 100ms without "
          "indicator  [red]"},
         {"PCR.RepetitionError|10" + repetition,
          "PCR.RepetitionError|PCR PID (0x0100) has PCR repetition error (>40ms) 10 times",
          "PCR.DiscontinuityError|10 times difference between consecutive PCRs exceed 100ms without indicator",
          "PCR.DiscontinuityError|PCR PID (0x0100) has PCR Discontinuity error (>100ms) 10 times"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(pcrStepStream(streams, "step.ts", c.step)));
        const Strings pcr = scan.lines("PCR");
        std::string row;
        for (const std::string& cell : c.row)
            row += (row.empty() ? "" : " | ") + cell;
        EXPECT_EQ(pcr, (Strings{row}));
        expectAmong(scan.lines("STREAMSTATS"), c.health);
        EXPECT_EQ(violationsOf(scan, "PCR."), c.findings);
    }
}

// A packet whose adaptation_field_length (200) runs past the packet is counted, and nothing is
// read from its field: not its PCR (5 s ahead), not its discontinuity_indicator.
TEST(TimingLists, AnAdaptationFieldLongerThanThePacketIsCountedAndNotRead)
{
    TempFolder streams;
    ListScan scan;
    ASSERT_TRUE(scan.run(pcrStepStream(streams, "longfield.ts", 40 * 27000, [](TsBuilder& ts, int i) {
        if (i != 550)
            return;
        PacketFields f;
        f.pid = 0x0100;
        f.hasPayload = false;
        f.pcr = uint64_t(5 + 1) * 27000000;
        f.discontinuity = true;
        ts.packet(f).adaptationFieldLengthOfLast(200);
    })));
    EXPECT_EQ(scan.lines("PCR"), (Strings{"Program 1 PCR PID | 0x0100 | 11 | 40ms |  | Test Stream Accurate"}));
    const Strings health = scan.lines("STREAMSTATS");
    EXPECT_TRUE(contains(health, "Adaptation_field_length_error: 1 times adaptation field longer than the TS packet "
                                 "(not read)  [red]"));
    EXPECT_TRUE(contains(health, "PCR_discontinuity_indicator_error: 0"));
    EXPECT_TRUE(violationsOf(scan, "PCR.").empty());
    EXPECT_EQ(violationsOf(scan, "Transport.AdaptationFieldError"),
              (Strings{"Transport.AdaptationFieldError|1 times adaptation field longer than the TS packet (not read)",
                       "Transport.AdaptationFieldError|PID (0x0100) has adaptation field longer than the TS packet "
                       "1 times"}));
}

// Aborts the scan from the routing thread once it has routed a number of packets of the tapped
// PID: the input stops there, whatever the speed of the machine. (The stopped input waits for the
// routing thread to let it go, which it does once the abort has returned: that wait is shortened.)
// The rest of the scan may end before the abort returns: the result says when it has.
struct AbortingTap final : PacketTap {
    Engine* engine = nullptr;
    int after = 0;
    int packets = 0;  // under the router lock
    bool fired = false;  // on the routing thread
    std::promise<int> result;

    void onTapPacket(const uint8_t*) override { ++packets; }
    void flushTap() override
    {
        if (packets < after || fired)
            return;
        fired = true;
        result.set_value(engine->abort());
    }
};

// A scan aborted at about an eighth of a capture of 128 s (4 ms a packet: 47,000 bytes per second,
// a PCR every 40 ms): its figures cover the part read, and its progress stays where it stopped, in
// the events and on the console. The file is read in pieces that the demultiplexer takes before the
// next is read.
TEST(TimingLists, AnAbortedScanReportsThePartItRead)
{
    constexpr int kPackets = 32000;
    constexpr uint64_t kTicksPerPacket = 108000;  // 4 ms at 27 MHz
    constexpr double kBytesPerSecond = 188 / 0.004;
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}});
    TsBuilder ts;
    for (int i = 0; i < kPackets; ++i) {
        if (i % 10 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * kTicksPerPacket);
        else if (i % 25 == 1)
            ts.section(0x0000, pat);
        else if (i % 25 == 2)
            ts.section(0x1000, pmt);
        else
            ts.nullPackets(1);
    }
    TempFolder streams;
    const std::string path = ts.writeFile(streams.path() + "/long.ts");

    AbortingTap tap;
    tap.after = kPackets / 10 / 8;  // PCR packets: an eighth of the file
    std::future<int> aborted = tap.result.get_future();
    ListScan scan;
    RecordingScanEvents events;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(scan.run(path, nullptr, events, [&tap](Engine& engine) {
        engine.inputFileList()->fileSource()->setReadPlan({1880});
        tap.engine = &engine;
        ASSERT_EQ(engine.tsInputChain()->getDemux(0)->router().addPacketTap(0x0100, &tap), 0);
        timing::readerStopLimit.set(std::chrono::milliseconds(20));
    }));
    const std::string console = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(aborted.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "no abort";
    ASSERT_EQ(aborted.get(), 0) << "the scan was running";

    // The part read: the packets the scan routed.
    const double readSeconds = double(scan.engine->pidStatistics()->getTotalPackets()) * 188 / kBytesPerSecond;
    const double fileSeconds = kPackets * 0.004;
    EXPECT_NEAR(readSeconds, fileSeconds / 8, 1.0);
    int duration = -1;
    for (const std::string& line : scan.lines("STREAMSTATS"))
        std::sscanf(line.c_str(), "Duration: %d seconds", &duration);
    EXPECT_NEAR(duration, readSeconds, readSeconds * 0.2) << "of " << fileSeconds << " s in the file";

    // Progress below 100 to the end: each event, the last (finished, aborted), and the console.
    const auto posted = events.events();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().finished, 1);
    EXPECT_EQ(posted.back().aborted, 1);
    EXPECT_EQ(posted.back().percent, 12);
    for (const auto& e : posted)
        EXPECT_LE(e.percent, 12) << "finished " << int(e.finished) << " saving " << int(e.saving);
    EXPECT_NE(console.find("orvane: Progress : 10%\norvane: Progress : 12%\norvane: Saving Reports"),
              std::string::npos)
        << console;
}

TEST(TimingLists, RepetitionRowsWithoutATimingSource)
{
    ListScan scan;
    if (!scan.run(capture("test-184.ts")))
        GTEST_SKIP() << "captures missing";
    const std::vector<RecordedRow>& rows = scan.rows("REPETITION");
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells.back(), "No Timing Source Detected in Stream");
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].cells.at(4), "-");
        EXPECT_EQ(rows[i].cells.at(5), "-");
        if (i > 0) {
            EXPECT_EQ(rows[i].cells.size(), 6u);
        }
        // The one section with a CRC error (EIT present/following actual of service 1046, section 0,
        // on 0x0012) is of no sub-table a row names.
        EXPECT_EQ(rows[i].cells.at(3), "0") << rows[i].cells[0];
    }
    // A row that names one sub-table counts that sub-table's sections and their CRC errors: service
    // 1045 has 118 of the 598 EIT present/following sections on 0x0012, none with a CRC error.
    expectAmong(scan.lines("REPETITION"), {"EITpf (0x4E) Service 1045 | 0x0012 | 118 | 0 | - | -"});
    ListScan other;
    ASSERT_TRUE(other.run(capture("test-030.ts")));
    expectAmong(other.lines("REPETITION"),
                {"EITpf (0x4F) Service 6912 | 0x0012 | 2 | 0 | - | - | No Timing Source Detected in Stream"});
    const Strings violations = scan.violations();
    EXPECT_EQ(std::count_if(violations.begin(), violations.end(),
                            [](const std::string& v) { return v.rfind("Section.CRCFail|", 0) == 0; }),
              1);
    EXPECT_TRUE(contains(violations, "Section.CRCFail|PID (0x0012) has section stream CRC errors 1 times"));
}

TEST(TimingLists, HealthCheckOfRealCaptures)
{
    struct Case {
        const char* file;
        const char* scanAs;
        Strings lines;        // as the list shows them, "  [red]" for a flagged line
        Strings violations;   // among the findings
    };
    const Case cases[] = {
        {"test-030.ts", nullptr,
         {"Transport_error: 9 times transport_error_indicator in the TS-Header is set to 1  [red]"},
         {"Transport.Error|9 times Transport_error_indicator in the TS-Header is set to 1",
          "Transport.Error|PID 0x0112 Transport_error_indicator set in TS-Header 9 times"}},
        {"test-142.ts", nullptr, {"TS sync Loss: 2  [red]"}, {}},
        {"test-184.ts", nullptr, {"CRC_error: 1   [red]"}, {"Table.CRCError|1 times CRC error occured in tables"}},
        {"test-171.11.ts", nullptr, {"TS packet size: 204 bytes\n"}, {}},
        {"test-071.1.ts", nullptr, {"TS packet size: 204 bytes\n"}, {}},
        {"exiftool-M2TS.mts", ".m2ts", {"TS packet size: 192 bytes\n"}, {}},
        {"test-024.ts", nullptr, {"Duplicated_TS_Packets: 1 times duplicated TS packets  [red]"}, {}},
        // A PCR every 100 ms: 99 of its intervals are more than 40 ms, none more than 100 ms.
        {"test-064.ts", nullptr,
         {"PCR_repetition_error: 99 times PCR interval more than 40 ms without discontinuity indicator  [red]",
          "PCR_discontinuity_indicator_error: 0"},
         {"PCR.RepetitionError|99 times PCR interval more than 40 ms without discontinuity indicator",
          "PCR.RepetitionError|PCR PID (0x0100) has PCR repetition error (>40ms) 99 times"}},
        // Five intervals of 40.309 to 46.3 ms.
        {"test-025.ts", nullptr,
         {"PCR_repetition_error: 5 times PCR interval more than 40 ms without discontinuity indicator  [red]",
          "PCR_accuracy_error: not measured"},
         {"PCR.RepetitionError|PCR PID (0x0100) has PCR repetition error (>40ms) 5 times"}},
        // Its PMT came nine times, each time damaged: sent, never whole.
        {"test-143.ts", nullptr,
         {"Adaptation_field_length_error: 4 times adaptation field longer than the TS packet (not read)  [red]"},
         {"Transport.AdaptationFieldError|4 times adaptation field longer than the TS packet (not read)",
          "PAT.ProgramMissing|PAT 0x03EA (ver1) has PMT map (0x003C) for program 60 but every section of its PMT "
          "sent failed its CRC"}},
        // Its PAT and its PMT come once, at its start, 12 s before its end.
        {"test-072.ts", nullptr,
         {"PAT_error_2: 1 times PAT sections did not occur within 0.5s  [red]",
          "PMT_error: 1 times PMT sections did not occur within 0.5s  [red]"},
         {"PAT.Error|1 times PAT sections did not occur within 0.5s",
          "PMT.Error|1 times PMT sections did not occur within 0.5s"}},
        // 40 PIDs its PMTs name carry no packet in 0.12 s, far less than the 10 s that would show
        // them missing.
        {"test-011.ts", nullptr,
         {"PAT_error: 0", "PMT_error: 0", "PID_error: 40 PIDs occur without a data stream in the 0.12 s of the capture"},
         {"PID.ShortCapture|40 PIDs occur without a data stream in the 0.12 s of the capture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ListScan scan;
        if (!scan.run(capture(c.file), c.scanAs))
            continue;
        expectAmong(scan.lines("STREAMSTATS"), c.lines);
        expectAmong(scan.violations(), c.violations);
    }
}

TEST(TimingLists, PidListOfRealCaptures)
{
    ListScan mux;
    if (!mux.run(capture("test-108.ts")))
        GTEST_SKIP() << "captures missing";
    const std::vector<RecordedRow>& rows = mux.rows("PIDLIST");
    const auto mega = std::find_if(rows.begin(), rows.end(), [](const RecordedRow& r) { return r.cells[0] == "0x0015"; });
    ASSERT_NE(mega, rows.end());
    EXPECT_EQ(mega->cells[1], "Mega-frame");
    EXPECT_EQ(mega->cells.back(), "Network Synchronisation");

    ListScan absent;
    ASSERT_TRUE(absent.run(capture("test-137.ts")));
    const std::vector<RecordedRow>& list = absent.rows("PIDLIST");
    size_t firstAbsent = list.size();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].cells.back() == "PID not transmitted") {
            firstAbsent = std::min(firstAbsent, i);
            EXPECT_EQ(list[i].priority, 1);
        } else {
            EXPECT_LT(i, firstAbsent) << "a present PID after an absent one";
        }
    EXPECT_LE(firstAbsent + 2, list.size()) << "the AAC and SCTE-35 PIDs";

    ListScan damaged;
    ASSERT_TRUE(damaged.run(capture("test-024.ts")));
    ASSERT_FALSE(damaged.rows("PIDLIST").empty());
    const RecordedRow& only = damaged.rows("PIDLIST")[0];
    EXPECT_EQ(only.cells[3], "2 errors");
    EXPECT_NE(only.cells.back().find("Duplicate Packets"), std::string::npos);
}

// A PID whose continuity_counter comes round to the value it had after a gap (15 packets lost
// between two packets with the same counter) and, elsewhere, a true duplicate: the gap is one
// continuity error, the duplicate one duplicate.
TEST(TimingLists, LostPacketsUnderARepeatedCounterAreNoDuplicate)
{
    TempFolder streams;
    TsBuilder ts;
    auto payload = [&ts](int index) {
        PacketFields f;
        f.pid = 0x0100;
        f.payload = Bytes(184, static_cast<uint8_t>(index));
        ts.packet(f);
    };
    int index = 0;
    for (; index < 40; ++index)
        payload(index);
    ts.skipContinuity(0x0100, 15);  // the next counter is the last one again
    index += 15;
    for (; index < 100; ++index) {
        payload(index);
        if (index == 70)
            ts.duplicateLast();
    }
    ListScan scan;
    ASSERT_TRUE(scan.run(ts.writeFile(streams.path() + "/gap.ts")));
    const Strings health = scan.lines("STREAMSTATS");
    EXPECT_TRUE(contains(health, "Continuity_count_error: 1 times incorrect TS packet order or duplicates occur "
                                 "more than twice (lost packets)  [red]"));
    EXPECT_TRUE(contains(health, "Duplicated_TS_Packets: 1 times duplicated TS packets  [red]"));
    const Strings violations = scan.violations();
    EXPECT_TRUE(contains(violations, "Transport.CCError|PID (0x0100) has stream continuity errors 1 times"));
    EXPECT_TRUE(contains(violations, "Transport.Duplicate|PID (0x0100) has duplicate TS packets 1 times"));
    const std::vector<RecordedRow>& pids = scan.rows("PIDLIST");
    ASSERT_FALSE(pids.empty());
    EXPECT_EQ(pids[0].cells.at(0), "0x0100");
    EXPECT_EQ(pids[0].cells.at(3), "1 errors");
    EXPECT_NE(pids[0].cells.back().find("Duplicate Packets"), std::string::npos);
}

// Continuity errors and duplicates per PID, counted here straight from the bytes of a capture of
// 188-byte packets: a packet that repeats the previous one of its PID (same counter, every byte
// but the PCR the same) is a duplicate, and one more such repeat in a row a continuity error as
// well; any other counter than the next is a continuity error.
struct ContinuityCount {
    std::map<uint16_t, uint32_t> errors, duplicates;
    uint32_t totalErrors = 0, totalDuplicates = 0;
};

ContinuityCount countContinuity(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Last {
        std::string packet;  // without the PCR's six bytes
        int counter = -1;
        bool repeated = false;
    };
    std::map<uint16_t, Last> last;
    ContinuityCount count;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
        std::string packet = bytes.substr(at, 188);
        auto byte = [&packet](size_t i) { return static_cast<uint8_t>(packet[i]); };
        const uint16_t pid = uint16_t(((byte(1) & 0x1F) << 8) | byte(2));
        if (pid == 0x1FFF || (byte(3) & 0x10) == 0)
            continue;
        const bool pcr = (byte(3) & 0x20) != 0 && byte(4) >= 7 && (byte(5) & 0x10) != 0;
        if (pcr)
            packet.replace(6, 6, 6, '\0');
        const int counter = byte(3) & 0x0F;
        Last& previous = last[pid];
        if (previous.counter >= 0 && counter != (previous.counter + 1) % 16) {
            const bool duplicate = counter == previous.counter && packet.substr(1) == previous.packet.substr(1);
            if (duplicate) {
                ++count.duplicates[pid];
                ++count.totalDuplicates;
            }
            if (!duplicate || previous.repeated) {
                ++count.errors[pid];
                ++count.totalErrors;
            }
            previous.repeated = duplicate;
        } else {
            previous.repeated = false;
        }
        previous.counter = counter;
        previous.packet = packet;
    }
    return count;
}

// The stream health lines and the per-PID violation rows of a scan hold the counts of the bytes.
void expectTheCountsOfTheBytes(ListScan& scan, const ContinuityCount& bytes)
{
    const Strings health = scan.lines("STREAMSTATS");
    EXPECT_TRUE(contains(health, "Continuity_count_error: " + std::to_string(bytes.totalErrors) +
                                     " times incorrect TS packet order or duplicates occur more than twice "
                                     "(lost packets)  [red]"));
    if (bytes.totalDuplicates > 0) {
        EXPECT_TRUE(contains(health, "Duplicated_TS_Packets: " + std::to_string(bytes.totalDuplicates) +
                                         " times duplicated TS packets  [red]"));
    } else {
        EXPECT_TRUE(contains(health, "Duplicated_TS_Packets: 0"));
    }
    Strings perPid;
    for (const std::string& v : scan.violations())
        if (v.rfind("Transport.CCError|PID", 0) == 0 || v.rfind("Transport.Duplicate|PID", 0) == 0)
            perPid.push_back(v);
    Strings expected;
    auto finding = [](const char* text, uint16_t pid, uint32_t n) {
        char line[128];
        std::snprintf(line, sizeof line, text, pid, n);
        return std::string(line);
    };
    for (const auto& [pid, n] : bytes.errors)
        expected.push_back(finding("Transport.CCError|PID (0x%04X) has stream continuity errors %u times", pid, n));
    for (const auto& [pid, n] : bytes.duplicates)
        expected.push_back(finding("Transport.Duplicate|PID (0x%04X) has duplicate TS packets %u times", pid, n));
    std::sort(perPid.begin(), perPid.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(perPid, expected);
}

TEST(TimingLists, EveryContinuityErrorAndDuplicateTheBytesOfACaptureHold)
{
    struct Case {
        const char* file;
        uint32_t errors, duplicates;  // as counted from the bytes
    };
    const Case cases[] = {
        {"test-143.ts", 138, 0},  // damaged: counters that come round after lost packets
        {"test-024.ts", 2, 1},
        {"test-049.ts", 344, 307},  // long runs of one packet repeated: one repeat is allowed
        {"test-203.1.ts", 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ListScan scan;
        if (!scan.run(capture(c.file)))
            continue;
        const ContinuityCount bytes = countContinuity(capture(c.file));
        EXPECT_EQ(bytes.totalErrors, c.errors);
        EXPECT_EQ(bytes.totalDuplicates, c.duplicates);
        expectTheCountsOfTheBytes(scan, bytes);
    }
}

// A stream eight times as long as the engine's input ring, whose packets now and then repeat the
// one before them of their PID, also where that one lies megabytes back (a quiet PID) or was cut
// by the end of the ring; elsewhere counters jump, or repeat on other content. The demultiplexer
// holds the packet before in the ring or in a copy of its own, whichever it is: every count is
// the one the bytes hold.
TEST(TimingLists, DuplicatesAnywhereInALongStreamAreCountedAsTheBytesHoldThem)
{
    constexpr uint16_t kBusy = 0x0100;
    constexpr uint16_t kOther = 0x0101;
    constexpr uint16_t kQuiet = 0x0102;
    const size_t ringPackets = size_t(PacketRingBuffer::kCapacity) / 188;
    const size_t count = 8 * ringPackets;
    const size_t quietEvery = ringPackets * 11 / 10;  // more than a ring apart
    std::mt19937 random(57);
    TsBuilder ts;
    auto packet = [&](uint16_t pid, bool pcr) {
        PacketFields f;
        f.pid = pid;
        if (pcr)
            f.pcr = uint64_t(ts.packetCount()) * 27000;
        f.payload.resize(100 + random() % 84);
        for (uint8_t& b : f.payload)
            b = uint8_t(random());
        ts.packet(f);
    };
    uint32_t quietRepeats = 0;
    uint32_t quietTurns = 0;
    Packet quiet{};
    for (size_t i = 0; ts.packetCount() < count; ++i) {
        // A packet cut by the end of the ring (its first byte where the one before wraps), then its
        // repeat.
        const bool cut = (ts.packetCount() + 1) * 188 % size_t(PacketRingBuffer::kCapacity) < 188;
        const unsigned what = unsigned(random() % 100);
        if (i % quietEvery == quietEvery / 2) {
            // Every other time the quiet PID's packet more than a ring back, repeated.
            if (quietRepeats * 2 + 1 < ++quietTurns) {
                ts.raw(Bytes(quiet.begin(), quiet.end()));
                ++quietRepeats;
            } else {
                packet(kQuiet, false);
                quiet = ts.packets().back();
            }
        } else if (cut || what < 2) {
            packet(kBusy, what == 0);
            ts.duplicateLast();
            if (what == 1)
                ts.duplicateLast();  // a second repeat in a row: a continuity error as well
        } else if (what < 4) {
            ts.skipContinuity(what == 2 ? kBusy : kOther, what == 2 ? 15 : 3);
        } else if (what < 60) {
            packet(kBusy, what % 10 == 0);
        } else if (what < 80) {
            packet(kOther, false);
        } else {
            ts.nullPackets(1);
        }
    }
    TempFolder streams;
    const std::string path = ts.writeFile(streams.path() + "/repeats.ts");
    ListScan scan;
    ASSERT_TRUE(scan.run(path));
    ContinuityCount bytes = countContinuity(path);
    EXPECT_GT(bytes.duplicates[kBusy], 1000u);
    EXPECT_GT(bytes.errors[kBusy], 300u);
    EXPECT_EQ(bytes.duplicates[kQuiet], quietRepeats);
    EXPECT_GE(quietRepeats, 3u);
    EXPECT_GT(bytes.errors[kOther], 100u);
    expectTheCountsOfTheBytes(scan, bytes);
}

// A file of random bytes holds no transport stream: the health check says so, counts every byte as
// without sync and measures nothing (no table is missing from a stream that is not there); the
// violations say so too. A clean stream has no byte without sync.
TEST(TimingLists, AFileWithoutATransportStreamSaysSo)
{
    TempFolder streams;
    const std::string noise = streams.path() + "/noise.ts";
    {
        std::mt19937 random(2);
        std::string bytes(2000000, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() & 0xFF);
        std::ofstream(noise, std::ios::binary) << bytes;
    }
    ListScan scan;
    ASSERT_TRUE(scan.run(noise));
    EXPECT_EQ(scan.lines("STREAMSTATS"),
              (Strings{"Stream: noise.ts\n", "Bit Rate: - bps\n", "Duration: -\n", "TS packet size: -\n",
                       "2000000 bytes without sync\n  [red]",
                       "No transport stream found: never three packets in a row\n  [red]"}));
    EXPECT_EQ(scan.violations(), (Strings{"Transport.NoStream|No transport stream found: never three packets in a row"}));
    EXPECT_EQ(scan.lines("PIDLIST"), (Strings{"No active PIDS transmitted | - | - | - | -"}));

    ListScan clean;
    ASSERT_TRUE(clean.run(generatedStream(streams, 1250)));
    const Strings health = clean.lines("STREAMSTATS");
    EXPECT_TRUE(contains(health, "0 bytes without sync\n"));
    EXPECT_TRUE(contains(health, "TS packet size: 188 bytes\n"));
    EXPECT_FALSE(contains(clean.violations(), "Transport.NoStream|No transport stream found: never three packets in a row"));
}

// 10 s of a stream whose rate doubles after its first second (a packet every 0.8 ms, then every
// 0.4 ms), with two PCR PIDs of one clock (0x0100 every 40 ms, 0x0200 every 201 ms), an SDT every
// 2.000 s from 0.1 s, a NIT once, one packet of PID 0x0300, and junk bytes after the last packet.
std::string variableRateStream(const TempFolder& folder, size_t junkBytes)
{
    constexpr uint64_t kMs = 27000;
    const Bytes sdt = test::sdt(true, 1, 1, {{1}});
    const Bytes nit = test::nit(true, 1, test::networkNameDescriptor("net"), {});
    TsBuilder ts;
    uint64_t next40 = 0, next201 = 0, nextSdt = 100 * kMs;
    bool nitSent = false, oneSent = false;
    for (uint64_t t = 0; t < 10000 * kMs; t += t < 1000 * kMs ? 21600 : 10800) {
        if (t >= next40) {
            ts.pcrPacket(0x0100, t);
            next40 += 40 * kMs;
        } else if (t >= next201) {
            ts.pcrPacket(0x0200, t);
            next201 += 201 * kMs;
        } else if (t >= nextSdt) {
            ts.section(0x0011, sdt);
            nextSdt += 2000 * kMs;
        } else if (!nitSent && t >= 500 * kMs) {
            ts.section(0x0010, nit);
            nitSent = true;
        } else if (!oneSent && t >= 5000 * kMs) {
            PacketFields f;
            f.pid = 0x0300;
            f.payload = Bytes(184, 0x55);
            ts.packet(f);
            oneSent = true;
        } else {
            ts.nullPackets(1);
        }
    }
    ts.garbage(junkBytes, 0x00);
    return ts.writeFile(folder.path() + "/variable.ts");
}

// One clock times every figure of a scan: the repetition of the SDT is its 2.000 s by the PCRs
// however the rate varied (no SDT error), the NIT sent once says so, the bit rate and the duration
// are those of the whole capture, a PID of one packet has its rate (never "0.0"), and junk bytes
// after the last packet change none of it.
TEST(TimingLists, OneClockTimesEveryFigureOfAVariableRateStream)
{
    Strings firstRows;
    for (const size_t junk : {size_t(0), size_t(1000000)}) {
        SCOPED_TRACE(junk);
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(variableRateStream(streams, junk)));
        const Strings repetition = scan.lines("REPETITION");
        EXPECT_TRUE(contains(repetition, "SDT (0x42) | 0x0011 | 5 | 0 | 2.00s | 2.00s | "))
            << ::testing::PrintToString(repetition);
        EXPECT_TRUE(contains(repetition, "NIT (0x40) | 0x0010 | 1 | 0 | - | - | Not repeated in the 10 s of the capture"))
            << ::testing::PrintToString(repetition);
        const Strings health = scan.lines("STREAMSTATS");
        EXPECT_TRUE(contains(health, "SDT_actual_error: 0"));
        EXPECT_TRUE(contains(health, "Duration: 10 seconds\n"));
        // 235,000 bytes a second for 1 s, then 470,000 for 8.96 s: 4,446,200 bytes from the first PCR
        // of 0x0100 to its last, 9.96 s apart.
        EXPECT_TRUE(contains(health, "Bit Rate: 3571240 bps\n")) << ::testing::PrintToString(health);
        for (const std::string& v : scan.violations())
            EXPECT_EQ(v.rfind("SDT.Error", 0), std::string::npos) << v;
        const std::vector<RecordedRow>& pids = scan.rows("PIDLIST");
        const auto one = std::find_if(pids.begin(), pids.end(), [](const RecordedRow& r) { return r.cells[0] == "0x0300"; });
        ASSERT_NE(one, pids.end());
        EXPECT_EQ(one->cells[2], "0.2");  // 1504 bits in 10 s
        Strings rows = repetition;
        for (const char* list : {"PIDLIST", "PCR", "STREAMSTATS"})
            for (const std::string& line : scan.lines(list))
                if (line.find("bytes without sync") == std::string::npos)
                    rows.push_back(line);
        if (junk == 0)
            firstRows = rows;
        else
            EXPECT_EQ(rows, firstRows) << "junk bytes lengthen nothing but the bytes without sync";
    }
}

// A CA PID without sections is an absence (red "No Sections Found") only once it was read for a CA
// system's cycle (10 s); it is read from where the PMT (ECM) or the CAT (EMM) that names it was
// handled, so a capture that names it late, or a PID whose sections all came before that, says how
// long the PID was read, never that the capture held none. A PMT that comes before the first PAT
// is handled at that PAT: an ECM section between the two was carried after the PMT named its PID,
// and the row says the PID was read after the first PAT.
TEST(TimingLists, CaPidsWithoutSectionsInShortAndLongCaptures)
{
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100, test::caDescriptor(0x0100, 0x0500), {{0x02, 0x0101}});
    const Bytes cat = test::cat(test::caDescriptor(0x0100, 0x0600));
    SectionHeader ecmHeader;
    ecmHeader.tableId = 0x80;
    SectionHeader emmHeader;
    emmHeader.tableId = 0x82;
    struct Case {
        int packets;      // of 0.4 ms
        int psiFrom;      // the packet of the first PAT, PMT and CAT (repeated every 100 ms)
        bool sectionsBefore;  // an ECM and an EMM section at packet 10
        const char* ecm;  // the comments of the two rows
        const char* emm;
        bool red;
        int earlyPmt = 0;  // the packet of a PMT before the first PAT (0: none)
    };
    const Case cases[] = {
        {2500, 1, false, "No Sections in the 0.99 s read after its PMT", "No Sections in the 0.99 s read after the CAT",
         false},
        {30000, 1, false, "No Sections Found", "No Sections Found", true},
        // Named 9 s into a capture of 12 s: read for 3 s.
        {30000, 22501, false, "No Sections in the 2.9 s read after its PMT", "No Sections in the 2.9 s read after the CAT",
         false},
        // Both PIDs carried a section before they were named.
        {2500, 1001, true, "No Sections in the 0.59 s read after its PMT", "No Sections in the 0.59 s read after the CAT",
         false},
        // The PMT came at packet 5 too, before the ECM section and the first PAT.
        {2500, 1001, true, "No Sections in the 0.59 s read after the first PAT",
         "No Sections in the 0.59 s read after the CAT", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.packets) + " " + std::to_string(c.psiFrom));
        TsBuilder ts;
        for (int i = 0; i < c.packets; ++i) {
            const int slot = (i - c.psiFrom) % 250;
            if (i % 100 == 0)
                ts.pcrPacket(0x0100, uint64_t(i) * 10800);
            else if (c.earlyPmt != 0 && i == c.earlyPmt)
                ts.section(0x1000, pmt);
            else if (c.sectionsBefore && i == 10)
                ts.section(0x0500, longSection(ecmHeader, Bytes(8, 0x11)));
            else if (c.sectionsBefore && i == 11)
                ts.section(0x0600, longSection(emmHeader, Bytes(8, 0x22)));
            else if (i >= c.psiFrom && slot < 3)
                ts.section(slot == 0 ? 0x0000 : slot == 1 ? 0x1000 : 0x0001, slot == 0 ? pat : slot == 1 ? pmt : cat);
            else
                ts.nullPackets(1);
        }
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(ts.writeFile(streams.path() + "/ca.ts")));
        const std::vector<RecordedRow>& rows = scan.rows("EMMECM");
        ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(scan.lines("EMMECM"));
        for (const RecordedRow& row : rows) {
            SCOPED_TRACE(row.cells.at(1));
            EXPECT_EQ(row.cells.at(2), "0");
            EXPECT_EQ(row.cells.back(), row.cells.at(1) == "0x0500" ? c.ecm : c.emm);
            EXPECT_EQ(row.priority, c.red ? 1 : 0);
        }
        // The PID list shows what the PIDs carried all the same.
        const Strings pids = scan.lines("PIDLIST");
        EXPECT_EQ(std::count_if(pids.begin(), pids.end(),
                                [](const std::string& line) {
                                    return (line.rfind("0x0500 | ", 0) == 0 || line.rfind("0x0600 | ", 0) == 0) &&
                                           line.find("PID not transmitted") == std::string::npos;
                                }),
                  c.sectionsBefore ? 2 : 0);
    }
}

// A table the capture never held is missing, an error, only once the capture ran the table's
// period; a shorter capture says how long the table was looked for, as information. A capture of
// 12 s without a NIT still has its NIT error.
TEST(TimingLists, MissingTablesAreErrorsOnlyOnceTheCaptureRanTheirPeriod)
{
    struct Case {
        int packets;  // of 0.4 ms
        const char* nit;  // how long each table was looked for; an error when it is the period
        const char* eit;
        const char* tdt;
    };
    const Case cases[] = {
        {3250, "the 1.3 s of the capture", "the 1.3 s of the capture", "the 1.3 s of the capture"},
        {7500, "the 3 s of the capture", "2sec", "the 3 s of the capture"},
        {30000, "10sec", "2sec", "the 12 s of the capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packets);
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(generatedStream(streams, 1250, c.packets)));
        const Strings health = scan.lines("STREAMSTATS");
        const Strings violations = scan.violations();
        struct Table {
            const char* line;
            const char* rule;
            std::string text;
        };
        const Table tables[] = {
            {"NIT_actual_error: ", "NIT", std::string("no NIT sections found on expected pid for ") + c.nit},
            {"EIT_actual_error: ", "EITpf", std::string("no EITpf sections found on expected pid for ") + c.eit},
            {"TDT_error: ", "TDT", std::string("no TDT sections on expected pid for ") + c.tdt},
        };
        for (const Table& t : tables) {
            const bool error = t.text.find("of the capture") == std::string::npos;
            EXPECT_TRUE(contains(health, t.line + t.text + (error ? "  [red]" : ""))) << t.text;
            EXPECT_TRUE(contains(violations, std::string(t.rule) + (error ? ".Error|" : ".ShortCapture|") + t.text))
                << t.text;
        }
    }
}

// A capture of a few packets, and one too short to show its tables or CA PIDs, claims no absence
// in red: what the capture held, or that its length is unknown, as information. test-085 is timed
// by PCRs on a PID no PMT names: its PCR list says so rather than that it found no timing source.
TEST(TimingLists, ShortCapturesClaimNoAbsence)
{
    struct Case {
        const char* file;
        Strings lines;  // among its rows, list by list ("PCR: ...")
    };
    const Case cases[] = {
        {"test-085.ts",
         {"STREAMSTATS: Duration: 0 seconds\n",
          "STREAMSTATS: PAT_error: no PAT sections found on expected pid for the 0.07 s of the capture",
          "STREAMSTATS: NIT_actual_error: no NIT sections found on expected pid for the 0.07 s of the capture",
          "VIOLATIONS: TDT.ShortCapture|no TDT sections on expected pid for the 0.07 s of the capture",
          "PCR: PID 0x31 | 0x0031 | 3 | 34-35ms |  | 3 PCRs sent in the 0.07 s of the capture, no Program "
          "Association, timing source of the capture"}},
        {"test-091.ts",
         {"STREAMSTATS: Bit Rate: - bps\n", "STREAMSTATS: PAT_error: PAT sections not seen in the capture (length unknown)",
          "STREAMSTATS: TDT_error: TDT sections not seen in the capture (length unknown)",
          "VIOLATIONS: NIT.NotSeen|NIT sections not seen in the capture (length unknown)",
          "PCR: No Timing Source Found | - | - | - | - | -"}},
        {"opencaster-firstait.ts",
         {"STREAMSTATS: EIT_actual_error: EITpf sections not seen in the capture (length unknown)",
          "PIDLIST: 0x07D1 | Hidden unknown type | - |  | Not Referenced in SI  [red]"}},
        {"test-011.ts",
         {"EMMECM: Program 8801 ECM Nagravision (0x1883) | 0x00B1 | 0 | - | No Sections in the 0.04 s read after the first "
          "PAT",
          "STREAMSTATS: TDT_error: no TDT sections on expected pid for the 0.12 s of the capture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ListScan scan;
        if (!scan.run(capture(c.file)))
            continue;
        Strings all;
        for (const char* list : {"STREAMSTATS", "PCR", "PIDLIST", "EMMECM"})
            for (const std::string& line : scan.lines(list))
                all.push_back(std::string(list) + ": " + line);
        for (const std::string& v : scan.violations())
            all.push_back("VIOLATIONS: " + v);
        expectAmong(all, c.lines);
        // No line says in red that a table was not found, nor an ECM or EMM PID that it had no section.
        for (const std::string& line : all) {
            const bool red = line.find("  [red]") != std::string::npos;
            EXPECT_FALSE(red && (line.find("no ") != std::string::npos || line.find("not seen") != std::string::npos ||
                                 line.find("No Sections") != std::string::npos))
                << line;
        }
        for (const std::string& v : scan.violations())
            for (const char* rule : {"PAT.Error|", "NIT.Error|", "EITpf.Error|", "TDT.Error|", "CAT.Error|"})
                EXPECT_NE(v.rfind(rule, 0), 0u) << v;
    }
}

// What a generated stream of 0.4 ms packets (a PCR every 40 ms on PID 0x0100) carries every
// 100 ms: the PAT until patUntil, without program 1 from out.first to out.second (then again with
// it, a version on each change), and the PMT of program 1 (PID 0x1000) until pmtUntil. In packets.
struct PsiPlan {
    int packets;
    int patUntil;
    int pmtUntil;
    std::pair<int, int> out = {1 << 30, 1 << 30};
};

std::string psiStream(const TempFolder& folder, const std::string& name, const PsiPlan& plan)
{
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}});
    SectionHeader left;
    left.version = 1;
    SectionHeader back;
    back.version = 2;
    const Bytes pats[] = {test::pat(1, {{1, 0x1000}}), test::pat(1, {}, left), test::pat(1, {{1, 0x1000}}, back)};
    TsBuilder ts;
    for (int i = 0; i < plan.packets; ++i) {
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 10800);
        else if (i % 250 == 1 && i < plan.patUntil)
            ts.section(0x0000, pats[i < plan.out.first ? 0 : i < plan.out.second ? 1 : 2]);
        else if (i % 250 == 3 && i < plan.pmtUntil)
            ts.section(0x1000, pmt);
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(folder.path() + "/" + name);
}

// A table that stops is an error like one that comes late: at the end of the input the stretch from
// a table's last section, when it is still due and longer than its limit, is one more violation, in
// the health check, the findings and its flagged REPETITION row. A PMT whose program left the PAT
// is not due.
TEST(TimingLists, ATableThatStopsBeforeTheEndIsOneMoreViolation)
{
    struct Case {
        const char* name;
        PsiPlan plan;
        const char* pat;  // its REPETITION row
        const char* pmt;
        Strings health;
        Strings findings;
    };
    const Case cases[] = {
        {"PAT and PMT every 100 ms for 5 s, then 10 s of PCRs",
         {37500, 12500, 12500},
         "PAT (0x00) | 0x0000 | 50 | 0 | 100ms | 100ms | 1 times > 500ms, last sent 10 s before the end of the capture"
         "  [red]",
         "PMT (0x02) Program 1 | 0x1000 | 50 | 0 | 100ms | 100ms | 1 times > 500ms, last sent 10 s before the end of "
         "the capture  [red]",
         {"PAT_error_2: 1 times PAT sections did not occur within 0.5s  [red]",
          "PMT_error: 1 times PMT sections did not occur within 0.5s  [red]",
          "SI_repetition_error: 2 times Repetition rate of SI tables outside of DVB specified limits  [red]"},
         {"PAT.Error|1 times PAT sections did not occur within 0.5s",
          "PMT.Error|1 times PMT sections did not occur within 0.5s"}},
        {"the same cut 0.3 s after the last PAT",
         {13001, 12500, 12500},
         "PAT (0x00) | 0x0000 | 50 | 0 | 100ms | 100ms | ",
         "PMT (0x02) Program 1 | 0x1000 | 50 | 0 | 100ms | 100ms | ",
         {"PAT_error: 0", "PMT_error: 0", "SI_repetition_error: 0"},
         {}},
        {"the PMT stops as its program leaves the PAT",
         {37500, 37500, 12500, {12500, 37500}},
         "PAT (0x00) | 0x0000 | 150 | 0 | 100ms | 100ms | ",
         "PMT (0x02) Program 1 | 0x1000 | 50 | 0 | 100ms | 100ms | ",
         {"PAT_error: 0", "PMT_error: 0", "SI_repetition_error: 0"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(psiStream(streams, "stops.ts", c.plan)));
        expectAmong(scan.lines("REPETITION"), {c.pat, c.pmt});
        expectAmong(scan.lines("STREAMSTATS"), c.health);
        const Strings violations = scan.violations();
        expectAmong(violations, c.findings);
        if (c.findings.empty()) {
            for (const std::string& v : violations)
                for (const char* rule : {"PAT.Error|", "PMT.Error|", "SI.RepetitionError|"})
                    EXPECT_NE(v.rfind(rule, 0), 0u) << v;
        }
    }
}

// A program out of the PAT for 0.6 s while its PMT goes on every 100 ms: its PMT is timed again
// from its return, never across the time it was out, and the sections sent meanwhile count nowhere;
// so no PMT violation, and the same rows whichever analyses are switched on (hidden PIDs among them).
TEST(TimingLists, AProgramThatLeavesThePatAndComesBackIsNoPmtError)
{
    TempFolder streams;
    const std::string path = psiStream(streams, "leaves.ts", {7500, 7500, 7500, {2500, 4000}});
    std::map<std::string, Strings> repetitionBySwitches;
    for (const bool everything : {false, true}) {
        SCOPED_TRACE(everything ? "every analysis on" : "as the engine starts");
        ListScan scan;
        ScanEventListener events;
        ASSERT_TRUE(scan.run(path, nullptr, events, [everything](Engine& engine) {
            if (everything)
                switchEverythingOn(engine);
        }));
        if (everything)
            scan.engine->disableTable("EITSCH");  // the receiver profile is the process's
        const Strings repetition = scan.lines("REPETITION");
        EXPECT_TRUE(contains(repetition, "PMT (0x02) Program 1 | 0x1000 | 24 | 0 | 100ms | 100ms | "))
            << ::testing::PrintToString(repetition);
        EXPECT_TRUE(contains(scan.lines("STREAMSTATS"), "PMT_error: 0"));
        EXPECT_TRUE(contains(scan.lines("STREAMSTATS"), "SI_repetition_error: 0"));
        for (const std::string& v : scan.violations()) {
            EXPECT_NE(v.rfind("PMT.Error|", 0), 0u) << v;
            EXPECT_NE(v.rfind("SI.RepetitionError|", 0), 0u) << v;
        }
        repetitionBySwitches[everything ? "on" : "off"] = repetition;
    }
    EXPECT_EQ(repetitionBySwitches["on"], repetitionBySwitches["off"]);
}

// A section of a generated stream and the time it is due at.
struct TimedSection {
    uint64_t ms;
    uint16_t pid;
    Bytes bytes;
};

// A stream of lengthMs with a packet every packetUs microseconds (a divisor of 40 ms): a PCR every
// 40 ms on PID 0x0100 (the second packet of each 40 ms, so that no section due at a multiple of
// 10 ms waits for it), each section of the plan in the first free packet from its time on, in the
// order of their times, and null packets elsewhere.
std::string timedStream(const TempFolder& folder, const std::string& name, uint64_t lengthMs, uint64_t packetUs,
                        std::vector<TimedSection> plan)
{
    std::stable_sort(plan.begin(), plan.end(), [](const TimedSection& a, const TimedSection& b) { return a.ms < b.ms; });
    const uint64_t packetsPerPcr = 40000 / packetUs;
    TsBuilder ts;
    size_t next = 0;
    while (ts.packetCount() * packetUs < lengthMs * 1000) {
        const uint64_t packet = ts.packetCount();
        if (packet % packetsPerPcr == 1)
            ts.pcrPacket(0x0100, packet * packetUs * 27);
        else if (next < plan.size() && plan[next].ms * 1000 <= packet * packetUs) {
            ts.section(plan[next].pid, plan[next].bytes);
            ++next;
        }
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(folder.path() + "/" + name);
}

// Sections every `everyMs` from fromMs to untilMs (not included).
void every(std::vector<TimedSection>& plan, uint16_t pid, const Bytes& bytes, uint64_t everyMs, uint64_t fromMs,
           uint64_t untilMs)
{
    for (uint64_t ms = fromMs; ms < untilMs; ms += everyMs)
        plan.push_back({ms, pid, bytes});
}

// A PAT that changes its transport_stream_id (a re-multiplex: 0, version 1, in its first three
// sends, then 4, version 2) is the one PAT going on: no PAT error, and no stop at the end because
// its first sub-table ended. A 2 s pause of the new one is one error, measured whole.
TEST(TimingLists, APatThatChangesItsTransportStreamIdIsTimedAcrossTheChange)
{
    SectionHeader first;
    first.version = 1;
    SectionHeader second;
    second.version = 2;
    const Bytes before = test::pat(0, {{1, 0x1000}}, first);
    const Bytes after = test::pat(4, {{1, 0x1000}}, second);
    struct Case {
        const char* name;
        uint64_t pauseFromMs, pauseUntilMs;
        const char* row;
        Strings health;
    };
    const Case cases[] = {
        {"every 100 ms", 0, 0, "PAT (0x00) | 0x0000 | 50 | 0 | 100ms | 100ms | ", {"PAT_error: 0"}},
        {"paused from 2 s to 4 s", 2100, 4000, "PAT (0x00) | 0x0000 | 31 | 0 | 163ms | 2.00s | 1 times > 500ms  [red]",
         {"PAT_error_2: 1 times PAT sections did not occur within 0.5s  [red]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedSection> plan;
        every(plan, 0x0000, before, 100, 0, 300);
        for (uint64_t ms = 300; ms < 5000; ms += 100)
            if (ms < c.pauseFromMs || ms >= c.pauseUntilMs)
                plan.push_back({ms, 0x0000, after});
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "remux.ts", 5000, 4000, plan)));
        expectAmong(scan.lines("REPETITION"), {c.row});
        expectAmong(scan.lines("STREAMSTATS"), c.health);
    }
}

// Section sectionNumber of 2 of the EIT present/following actual of a service of transport
// stream 1, network 1.
Bytes eitPf(uint16_t service, uint8_t sectionNumber)
{
    SectionHeader header;
    header.sectionNumber = sectionNumber;
    header.lastSectionNumber = 1;
    return test::eit(0x4E, service, 1, 1, {}, header, 1);
}

// An EIT present/following actual of two services on PID 0x0012, both every 500 ms: service 1's
// stops at 5 s while service 2's goes on to the end of 30 s. The table did not stop, so no EIT
// error; the row names service 1's sub-table and gives its own figures (its 20 sections, of 140 on
// the PID). When both stop, the table stopped.
TEST(TimingLists, ATableStopsOnlyWhenNoneOfItsSubTablesCome)
{
    struct Case {
        const char* name;
        uint64_t service2UntilMs;
        const char* row;
        const char* health;
    };
    const Case cases[] = {
        {"service 2 goes on", 30000, "EITpf (0x4E) Service 1 | 0x0012 | 20 | 0 | 500ms | 500ms | ",
         "EIT_actual_error: 0"},
        {"both stop at 5 s", 5000,
         "EITpf (0x4E) Service 1 | 0x0012 | 20 | 0 | 500ms | 500ms | 1 times > 2sec, last sent 25.4 s before the end "
         "of the capture  [red]",
         "EIT_actual_error: 1 times EITpf actual sections did not occur within 2s  [red]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedSection> plan;
        for (uint8_t section : {0, 1}) {
            every(plan, 0x0012, eitPf(1, section), 500, 0, 5000);
            every(plan, 0x0012, eitPf(2, section), 500, 0, c.service2UntilMs);
        }
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "eit.ts", 30000, 4000, plan)));
        expectAmong(scan.lines("REPETITION"), {c.row});
        expectAmong(scan.lines("STREAMSTATS"), {c.health});
    }
}

// A PAT of two sections (program 1 in section 0, program 2 in section 1), both every 100 ms, for
// 20 s; program 2's PMT has one gap of 700 ms (9.8 s to 10.5 s; 696 ms as the PCR packets place the
// sections). A new version of the PAT at 10.0 s that lists the same programs changes nothing for
// them, however its sections come: back to back; its section 1 one cycle or 1.2 s after its
// section 0 (the old section 1 going on meanwhile); or a version whose section 1 never comes,
// replaced 0.3 s later by a whole one. A receiver takes a version once all its sections are in: the
// listing stands until then, the gap is one PMT error, and program 1's PMT counts every section.
TEST(TimingLists, APmtGapIsFoundAcrossAVersionChangeOfAPatOfTwoSections)
{
    const auto patSection = [](uint8_t version, uint8_t number, const test::PatEntry& program) {
        SectionHeader header;
        header.version = version;
        header.sectionNumber = number;
        header.lastSectionNumber = 1;
        return test::pat(1, {program}, header);
    };
    const Bytes pmt1 = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}});
    const Bytes pmt2 = test::pmt(2, 0x0100, {}, {{0x02, 0x0102}});
    struct Case {
        const char* name;
        bool newVersion;
        uint64_t section1LateMs;  // the new version's section 1 after its section 0
        bool neverWhole;          // the first new version lacks section 1; a whole one follows at 10.3 s
    };
    // The searcher is handed a version once it is whole, and the monitor reads every listed PMT PID
    // whatever the SI side filters: program 2's row is the same in every case.
    const Case cases[] = {
        {"one PAT version", false, 0, false},
        {"new PAT version at 10 s", true, 0, false},
        {"section 1 one cycle late", true, 100, false},
        {"section 1 1.2 s late", true, 1200, false},
        {"a version that never completes", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedSection> plan;
        for (uint64_t ms = 0; ms < 20000; ms += 100) {
            if (!c.newVersion || ms < 10000) {
                plan.push_back({ms, 0x0000, patSection(0, 0, {1, 0x1000})});
                plan.push_back({ms, 0x0000, patSection(0, 1, {2, 0x1100})});
            } else if (c.neverWhole) {
                const uint8_t version = ms < 10300 ? 1 : 2;
                plan.push_back({ms, 0x0000, patSection(version, 0, {1, 0x1000})});
                if (ms >= 10300)
                    plan.push_back({ms, 0x0000, patSection(version, 1, {2, 0x1100})});
            } else {
                plan.push_back({ms, 0x0000, patSection(1, 0, {1, 0x1000})});
                plan.push_back({ms, 0x0000, patSection(ms < 10000 + c.section1LateMs ? 0 : 1, 1, {2, 0x1100})});
            }
            plan.push_back({ms, 0x1000, pmt1});
            if (ms <= 9800 || ms >= 10500)
                plan.push_back({ms, 0x1100, pmt2});
        }
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "pat2.ts", 20000, 4000, plan)));
        const Strings rows = scan.lines("REPETITION");
        expectAmong(rows, {"PMT (0x02) Program 1 | 0x1000 | 200 | 0 | 99ms | 104ms | "});
        expectAmong(rows, {"PMT (0x02) Program 2 | 0x1100 | 194 | 0 | 103ms | 696ms | 1 times > 500ms  [red]"});
        expectAmong(scan.lines("STREAMSTATS"), {"PMT_error: 1 times PMT sections did not occur within 0.5s  [red]"});
    }
}

// 8,000 programs, their PMTs on 100 PIDs of 80 programs each, each PMT sent once: the list holds its
// 1,024 rows (the PAT and 1,023 PMTs) and one row that counts the rest; the health check counts
// them all.
TEST(TimingLists, TheRepetitionRowsTheListHasNoRoomForAreCounted)
{
    std::vector<test::PatEntry> programs;
    for (uint16_t program = 1; program <= 8000; ++program)
        programs.push_back({program, uint16_t(0x1000 + (program - 1) / 80)});
    std::vector<TimedSection> plan;
    for (const Bytes& section : test::patSections(1, programs))
        every(plan, 0x0000, section, 100, 0, 4000);
    for (const test::PatEntry& program : programs)
        plan.push_back({10, program.pid, test::pmt(program.programNumber, 0x0100, {}, {{0x02, 0x0101}})});
    TempFolder streams;
    ListScan scan;
    ASSERT_TRUE(scan.run(timedStream(streams, "pmts.ts", 4000, 400, plan)));
    const Strings rows = scan.lines("REPETITION");
    ASSERT_EQ(rows.size(), 1025u);
    EXPECT_EQ(rows.front().rfind("PAT (0x00) | 0x0000 | ", 0), 0u) << rows.front();
    EXPECT_EQ(rows.back(), "and 6977 more tables, not listed | - | - | - | - | - | 6977 of them with repetition "
                           "errors  [red]");
    // Every PMT stopped (8,000), and the 6,763 that came more than 0.5 s after the PAT that listed
    // them came late too (the 8,000 sections take 3.2 s of the stream).
    EXPECT_TRUE(contains(scan.lines("STREAMSTATS"), "PMT_error: 14763 times PMT sections did not occur within 0.5s  [red]"))
        << ::testing::PrintToString(scan.lines("STREAMSTATS"));
}

// A scan aborted at about an eighth of a capture of 128 s whose PAT stops after 5 s: the stretch
// from its last PAT is measured to where the scan stopped, and the row says so (the capture went
// on; the scan did not read it).
TEST(TimingLists, AStoppedScanSaysATableStoppedBeforeTheScanWasStoppedNotTheEndOfTheCapture)
{
    constexpr int kPackets = 32000;
    std::vector<TimedSection> plan;
    every(plan, 0x0000, test::pat(1, {{1, 0x1000}}), 100, 0, 5000);
    TempFolder streams;
    const std::string path = timedStream(streams, "long.ts", kPackets * 4, 4000, plan);

    AbortingTap tap;
    tap.after = kPackets / 10 / 8;  // PCR packets: an eighth of the file
    std::future<int> aborted = tap.result.get_future();
    ListScan scan;
    ScanEventListener events;
    ASSERT_TRUE(scan.run(path, nullptr, events, [&tap](Engine& engine) {
        engine.inputFileList()->fileSource()->setReadPlan({1880});
        tap.engine = &engine;
        ASSERT_EQ(engine.tsInputChain()->getDemux(0)->router().addPacketTap(0x0100, &tap), 0);
        timing::readerStopLimit.set(std::chrono::milliseconds(20));
    }));
    ASSERT_EQ(aborted.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "no abort";
    ASSERT_EQ(aborted.get(), 0) << "the scan was running";
    const Strings rows = scan.lines("REPETITION");
    ASSERT_FALSE(rows.empty());
    const std::string& pat = rows.front();
    EXPECT_EQ(pat.rfind("PAT (0x00) | 0x0000 | 50 | 0 | 100ms | 100ms | 1 times > 500ms, last sent ", 0), 0u) << pat;
    EXPECT_NE(pat.find(" s before the scan was stopped  [red]"), std::string::npos) << pat;
}

// Every shared capture gives the same repetition rows, and the same repetition lines in the health
// check, with every analysis switched on as with none: what is timed does not depend on which
// filters the analyses open (carousels, hidden PIDs).
TEST(TimingLists, EveryCaptureGivesTheSameRepetitionRowsWhateverIsSwitchedOn)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(streamsDir(), error))
        if (entry.path().extension() == ".ts")
            files.push_back(entry.path());
    if (files.empty())
        GTEST_SKIP() << "no captures in " << streamsDir();
    std::sort(files.begin(), files.end());
    const char* measures[] = {"PAT_error", "PMT_error", "NIT_actual_error", "NIT_other_error", "SI_repetition_error",
                              "SDT_actual_error", "SDT_other_error", "EIT_actual_error", "EIT_other_error", "TDT_error"};
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Strings rows[2];
        for (const bool everything : {false, true}) {
            ListScan scan;
            ScanEventListener events;
            ASSERT_TRUE(scan.run(file.string(), nullptr, events, [everything](Engine& engine) {
                if (everything)
                    switchEverythingOn(engine);
            }));
            if (everything)
                scan.engine->disableTable("EITSCH");  // the receiver profile is the process's
            rows[everything] = scan.lines("REPETITION");
            for (const std::string& line : scan.lines("STREAMSTATS"))
                for (const char* measure : measures)
                    if (line.rfind(measure, 0) == 0)
                        rows[everything].push_back(line);
        }
        EXPECT_EQ(rows[1], rows[0]);
    }
}

// Time figures of real captures by their own PCRs: a TDT and a TOT sent every second repeat every
// 1.00 s; the AIT of an MPE-borne stream whose rate varies from one PCR to the next repeats after
// 397.7 and 399.4 ms; a table that stops says how long before the end it was last sent; a PMT sent
// before the first PAT and again after it is a repetition; a capture without a PCR shows no rate at
// all, never 0.
TEST(TimingLists, TimeFiguresOfRealCaptures)
{
    struct Case {
        const char* file;
        Strings repetition;  // REPETITION rows
        const char* bitRate;
    };
    const Case cases[] = {
        {"test-206.1.ts",
         {"TDT (0x70) | 0x0014 | 5 | 0 | 1.00s | 1.00s | ", "TOT (0x73) | 0x0014 | 5 | 0 | 1.00s | 1.00s | ",
          "PAT (0x00) | 0x0000 | 50 | 0 | 100ms | 102ms | "},
         "Bit Rate: 3245368 bps\n"},
        {"ref-test-202.ts",
         {"AIT (0x74) | 0x157C | 3 | 0 | 398ms | 399ms | ", "PAT (0x00) | 0x0000 | 13 | 0 | 100ms | 100ms | "},
         "Bit Rate: 5463264 bps\n"},
        {"test-184.ts", {}, "Bit Rate: - bps\n"},
        // Its PAT and PMT come once, at its start: both stopped 12 s before its end.
        {"test-072.ts",
         {"PAT (0x00) | 0x0000 | 1 | 0 | - | - | 1 times > 500ms, last sent 12 s before the end of the capture  [red]",
          "PMT (0x02) Program 1 | 0x0063 | 1 | 0 | - | - | 1 times > 500ms, last sent 12 s before the end of the "
          "capture  [red]"},
         "Bit Rate: 1213128 bps\n"},
        // The PMTs of 8801, 8802 and 8804 come 100 ms apart, the first before its only PAT.
        {"test-011.ts",
         {"PMT (0x02) Program 8801 | 0x0064 | 2 | 0 | 100ms | 100ms | ",
          "PMT (0x02) Program 8802 | 0x00C8 | 2 | 0 | 99ms | 99ms | ",
          "PMT (0x02) Program 8804 | 0x0190 | 2 | 0 | 99ms | 99ms | "},
         "Bit Rate: 47911336 bps\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ListScan scan;
        if (!scan.run(capture(c.file)))
            continue;
        expectAmong(scan.lines("REPETITION"), c.repetition);
        EXPECT_TRUE(contains(scan.lines("STREAMSTATS"), c.bitRate)) << c.bitRate;
        for (const RecordedRow& row : scan.rows("PIDLIST")) {
            if (row.cells.back() != "PID not transmitted") {
                EXPECT_NE(row.cells.at(2), "0.0") << row.cells.at(0) << " carried packets";
            }
        }
    }
}

// The PCRs of a capture of 188-byte packets, read here from its bytes: per PID, each PCR's packet
// number and 27 MHz value.
struct PcrSample {
    uint64_t packet;
    uint64_t pcr;
};
std::map<uint16_t, std::vector<PcrSample>> pcrsOfTheBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<uint16_t, std::vector<PcrSample>> pcrs;
    for (size_t at = 0, packet = 0; at + 188 <= bytes.size(); at += 188, ++packet) {
        auto byte = [&](size_t i) { return uint64_t(static_cast<uint8_t>(bytes[at + i])); };
        if ((byte(1) & 0x80) != 0 || (byte(3) & 0x20) == 0 || byte(4) < 7 || (byte(5) & 0x10) == 0)
            continue;
        const uint64_t base = (byte(6) << 25) | (byte(7) << 17) | (byte(8) << 9) | (byte(9) << 1) | (byte(10) >> 7);
        pcrs[uint16_t(((byte(1) & 0x1F) << 8) | byte(2))].push_back({packet, base * 300 + (((byte(10) & 1) << 8) | byte(11))});
    }
    return pcrs;
}

// The bit rate of a capture counted here from its bytes: on the PID whose PCRs span the most
// time, the bytes from its first PCR to its last over the time between them, in bits per second;
// 0 without two PCRs on a PID.
double bitRateFromTheBytes(const std::string& path)
{
    const std::map<uint16_t, std::vector<PcrSample>> all = pcrsOfTheBytes(path);
    const std::vector<PcrSample>* longest = nullptr;
    const auto span = [](const std::vector<PcrSample>& pcrs) { return pcrs.back().pcr - pcrs.front().pcr; };
    for (const auto& [pid, pcrs] : all)
        if (pcrs.back().pcr > pcrs.front().pcr && (longest == nullptr || span(pcrs) > span(*longest)))
            longest = &pcrs;
    if (longest == nullptr)
        return 0;
    return double(longest->back().packet - longest->front().packet) * 188 * 8 * 27000000 / double(span(*longest));
}

// The bit rate of the last five intervals (of at most 100 ms) of the lowest PID that carries
// PCRs, counted from the bytes: the figure the lists showed before they timed the whole capture.
double lastIntervalsBitRate(const std::string& path)
{
    for (const auto& [pid, pcrs] : pcrsOfTheBytes(path)) {
        uint64_t packets = 0, ticks = 0;
        for (size_t i = pcrs.size(), taken = 0; i > 1 && taken < 5; --i) {
            const uint64_t step = pcrs[i - 1].pcr - pcrs[i - 2].pcr;
            if (pcrs[i - 1].pcr > pcrs[i - 2].pcr && step <= 100 * 27000)
                packets += pcrs[i - 1].packet - pcrs[i - 2].packet, ticks += step, ++taken;
        }
        if (ticks != 0)
            return double(packets) * 188 * 8 * 27000000 / double(ticks);
    }
    return 0;
}

// The number in a "Bit Rate: %d bps" line, and a PIDLIST delivery cell in bits per second.
double bitRateOfLine(const std::string& line) { return std::stod(line.substr(line.find(':') + 1)); }
double deliveryOf(const std::string& cell)
{
    const double value = std::stod(cell);
    return cell.find("Mbps") != std::string::npos ? value * 1e6 : value * 1e3;
}

// A variable-rate capture has its bit rate over the whole capture, not over its last few PCR
// intervals, and every PID its share of it; a constant-rate capture keeps the rate it had.
TEST(TimingLists, TheBitRateOfTheWholeCapture)
{
    struct Case {
        const char* file;
        bool constantRate;
    };
    const Case cases[] = {
        {"test-072.ts", false}, {"test-026.ts", false}, {"test-025.ts", false},
        {"test-108.ts", true},  {"test-138.1.ts", true}, {"test-085.ts", true}, {"test-011.ts", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ListScan scan;
        if (!scan.run(capture(c.file)))
            continue;
        const double expected = bitRateFromTheBytes(capture(c.file));
        ASSERT_GT(expected, 0);
        const std::vector<RecordedRow>& health = scan.rows("STREAMSTATS");
        ASSERT_GT(health.size(), 2u);
        const double shown = bitRateOfLine(health[1].cells.at(0));
        EXPECT_NEAR(shown, expected, expected * 0.005) << health[1].cells[0];
        // The duration is the file at that rate.
        const uint64_t bytes = std::filesystem::file_size(capture(c.file));
        EXPECT_EQ(health[2].cells.at(0), "Duration: " + std::to_string(uint64_t(bytes * 8 / shown)) + " seconds\n");
        // The rate of the last few intervals, which the lists showed before, for a steady stream.
        if (c.constantRate) {
            const double lastIntervals = lastIntervalsBitRate(capture(c.file));
            EXPECT_NEAR(shown, lastIntervals, lastIntervals * 0.001);
        }
        // The PIDs' deliveries add up to it, within their shares' hundredths of a percent and the
        // tenths they are shown in.
        double delivered = 0, shownToWithin = shown * 0.001;
        for (const RecordedRow& row : scan.rows("PIDLIST")) {
            delivered += deliveryOf(row.cells.at(2));
            shownToWithin += row.cells.at(2).find("Mbps") != std::string::npos ? 50000 : 50;
        }
        EXPECT_NEAR(delivered, shown, shownToWithin);
    }
}

// Every capture of the folder: no row has more cells than its list has columns, and every PCR row
// has its chart under its key.
TEST(TimingLists, EveryCaptureFillsTheListsWithinTheirColumns)
{
    const std::filesystem::path folder(streamsDir());
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no captures at " << folder;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".ts" || entry.path().extension() == ".mts")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        ListScan scan;
        ASSERT_TRUE(scan.run(file.string(), file.extension() == ".mts" ? ".m2ts" : nullptr));
        for (const char* list : {"PIDLIST", "SECTIONLIST", "REPETITION", "PCR", "STREAMSTATS"}) {
            const RecordingListView& view = *scan.views.list(list);
            for (const RecordedRow& row : view.rows)
                EXPECT_LE(row.cells.size(), view.columns.size()) << list << ": " << row.cells.at(0);
        }
        // Rows whose key is that of a chart (a row without one says why in its key).
        size_t keyed = 0;
        for (const RecordedRow& row : scan.rows("PCR"))
            keyed += row.key != 0 && pcrRowReason(row.key) == PcrRowReason::Histogram ? 1 : 0;
        EXPECT_LE(scan.views.histogram.calls.size(), scan.rows("PCR").size());
        EXPECT_GE(scan.views.histogram.calls.size(), keyed);
    }
}

TEST(TimingLists, TwoScansGiveTheSameRows)
{
    ListScan first, second;
    if (!first.run(capture("test-108.ts")))
        GTEST_SKIP() << "captures missing";
    ASSERT_TRUE(second.run(capture("test-108.ts")));
    for (const char* list : {"PIDLIST", "SECTIONLIST", "REPETITION", "PCR", "STREAMSTATS"})
        EXPECT_EQ(first.lines(list), second.lines(list)) << list;
}

// A PAT whose capture starts in the middle of its cycle (section 1 of 2 first), then a new version
// of one section at 3 s, then a 2 s pause from 10 s to 12 s: the pause is a PAT error whichever
// section the capture met first.
TEST(TimingLists, APatPauseAfterTheSectionFirstSeenWentAwayIsAnError)
{
    const auto patSection = [](uint8_t version, uint8_t number, uint8_t last, std::vector<test::PatEntry> programs) {
        SectionHeader header;
        header.version = version;
        header.sectionNumber = number;
        header.lastSectionNumber = last;
        return test::pat(1, programs, header);
    };
    const Bytes v1s0 = patSection(1, 0, 1, {{1, 0x1000}});
    const Bytes v1s1 = patSection(1, 1, 1, {{2, 0x1100}});
    const Bytes v2 = patSection(2, 0, 0, {{1, 0x1000}, {2, 0x1100}});
    for (const bool sectionOneFirst : {false, true}) {
        SCOPED_TRACE(sectionOneFirst ? "section 1 first" : "section 0 first");
        std::vector<TimedSection> plan;
        for (uint64_t ms = 0; ms < 3000; ms += 100) {
            plan.push_back({ms, 0x0000, sectionOneFirst ? v1s1 : v1s0});
            plan.push_back({ms, 0x0000, sectionOneFirst ? v1s0 : v1s1});
        }
        for (uint64_t ms = 3000; ms < 20000; ms += 100)
            if (ms < 10000 || ms >= 12000)
                plan.push_back({ms, 0x0000, v2});
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "patshrink.ts", 20000, 4000, plan)));
        expectAmong(scan.lines("STREAMSTATS"), {"PAT_error_2: 1 times PAT sections did not occur within 0.5s  [red]"});
    }
}

// An EIT present/following actual of services 1 and 2 on PID 0x0012, every 500 ms; service 1's
// stops at 5 s (the service went); then no EIT present/following actual at all from 10 s to 15 s.
// Five seconds without any section of the table is an EIT error, as it is when the capture ends.
TEST(TimingLists, ATableGapAfterItsFirstSubTableStoppedIsAnError)
{
    for (const uint64_t service1Until : {uint64_t(30000), uint64_t(5000)}) {
        SCOPED_TRACE("service 1 until " + std::to_string(service1Until));
        std::vector<TimedSection> plan;
        for (uint8_t section : {0, 1}) {
            every(plan, 0x0012, eitPf(1, section), 500, 0, std::min<uint64_t>(service1Until, 10000));
            every(plan, 0x0012, eitPf(2, section), 500, 0, 10000);
            if (service1Until > 15000)
                every(plan, 0x0012, eitPf(1, section), 500, 15000, service1Until);
            every(plan, 0x0012, eitPf(2, section), 500, 15000, 30000);
        }
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "eitgap.ts", 30000, 4000, plan)));
        expectAmong(scan.lines("STREAMSTATS"),
                    {"EIT_actual_error: 1 times EITpf actual sections did not occur within 2s  [red]"});
    }
}


// Tables of many sub-tables that pause one sub-table while the table goes on: no error of the
// table, whichever sub-table comes first; the row names the sub-table it measures and gives that
// sub-table's own figures. A stretch without any section of the table is the table's error.
TEST(TimingLists, ASubTableThatPausesWhileItsTableGoesOnIsNoErrorOfTheTable)
{
    const auto sdtOther = [](uint16_t ts) { return test::sdt(false, ts, 1, {{uint16_t(ts * 10)}}); };
    const auto patSection = [](uint8_t number, const test::PatEntry& program) {
        SectionHeader header;
        header.sectionNumber = number;
        header.lastSectionNumber = 1;
        return test::pat(1, {program}, header);
    };
    struct Send {
        uint16_t pid;
        Bytes bytes;
        uint64_t everyMs;
        std::pair<uint64_t, uint64_t> pause;  // not sent from first to second (ms)
        uint64_t offsetMs = 0;
    };
    struct Case {
        const char* name;
        uint64_t lengthMs;
        std::vector<Send> sends;  // in the order of each slot
        const char* row;          // the table's REPETITION row
        const char* health;
    };
    const std::pair<uint64_t, uint64_t> none{0, 0};
    const Case cases[] = {
        {"EIT p/f of services 1 and 2, service 1 pausing 10-15 s", 30000,
         {{0x0012, eitPf(1, 0), 500, {10000, 15000}}, {0x0012, eitPf(1, 1), 500, {10000, 15000}},
          {0x0012, eitPf(2, 0), 500, none}, {0x0012, eitPf(2, 1), 500, none}},
         "EITpf (0x4E) Service 1 | 0x0012 | 100 | 0 | 602ms | 5.50s | ", "EIT_actual_error: 0"},
        {"the same, service 2 first in each slot", 30000,
         {{0x0012, eitPf(2, 0), 500, none}, {0x0012, eitPf(2, 1), 500, none},
          {0x0012, eitPf(1, 0), 500, {10000, 15000}}, {0x0012, eitPf(1, 1), 500, {10000, 15000}}},
         "EITpf (0x4E) Service 2 | 0x0012 | 120 | 0 | 500ms | 500ms | ", "EIT_actual_error: 0"},
        {"both pausing 10-15 s", 30000,
         {{0x0012, eitPf(1, 0), 500, {10000, 15000}}, {0x0012, eitPf(1, 1), 500, {10000, 15000}},
          {0x0012, eitPf(2, 0), 500, {10000, 15000}}, {0x0012, eitPf(2, 1), 500, {10000, 15000}}},
         "EITpf (0x4E) Service 1 | 0x0012 | 100 | 0 | 602ms | 5.50s | 1 times > 2sec  [red]",
         "EIT_actual_error: 1 times EITpf actual sections did not occur within 2s  [red]"},
        {"PAT of two sections, section 0 pausing 10-11 s", 20000,
         {{0x0000, patSection(0, {1, 0x1000}), 100, {10000, 11000}}, {0x0000, patSection(1, {2, 0x1100}), 100, none}},
         "PAT (0x00) | 0x0000 | 390 | 0 | 105ms | 1.10s | ", "PAT_error: 0"},
        {"SDT other of TS 5 and TS 6, TS 5 pausing 20-35 s", 60000,
         {{0x0011, sdtOther(5), 2000, {20000, 35000}}, {0x0011, sdtOther(6), 2000, none}},
         "SDT (0x46) TS 5 | 0x0011 | 22 | 0 | 2.76s | 18.00s | ", "SDT_other_error: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedSection> plan;
        for (uint64_t ms = 0; ms < c.lengthMs; ms += 100)
            for (const Send& send : c.sends)
                if (ms % send.everyMs == 0 && (ms < send.pause.first || ms >= send.pause.second))
                    plan.push_back({ms, send.pid, send.bytes});
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "pause.ts", c.lengthMs, 4000, plan)));
        expectAmong(scan.lines("REPETITION"), {c.row});
        expectAmong(scan.lines("STREAMSTATS"), {c.health});
    }
}

// EIT p/f of ten services every second, one of them every 3 s: no EIT error, whether that one's is
// the first EIT p/f section of the stream or not.
TEST(TimingLists, NoVerdictDependsOnWhichSubTableCameFirst)
{
    for (const bool slowFirst : {true, false}) {
        SCOPED_TRACE(slowFirst ? "the slow one first" : "the slow one last");
        std::vector<TimedSection> plan;
        for (uint64_t ms = 0; ms < 30000; ms += 1000)
            for (uint16_t i = 0; i < 10; ++i) {
                const uint16_t service = slowFirst ? uint16_t(i + 1) : uint16_t(10 - i);
                if (service == 1 && ms % 3000 != 0)
                    continue;
                plan.push_back({ms, 0x0012, eitPf(service, 0)});
                plan.push_back({ms, 0x0012, eitPf(service, 1)});
            }
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "eit10.ts", 30000, 4000, plan)));
        expectAmong(scan.lines("STREAMSTATS"), {"EIT_actual_error: 0"});
        const Strings rows = scan.lines("REPETITION");
        // The row names the service whose section came first, with that service's figures.
        expectAmong(rows, {slowFirst ? "EITpf (0x4E) Service 1 | 0x0012 | 20 | 0 | 3.00s | 3.00s | "
                                     : "EITpf (0x4E) Service 10 | 0x0012 | 60 | 0 | 1.00s | 1.00s | "});
    }
}

// EIT p/f of services 1 and 2 every 500 ms for 10 s, the sections of one of them with a CRC error:
// the row that names service 1's sub-table gives its own sections and its own CRC errors; the PID's
// finding and the health line count every CRC error on the PID.
TEST(TimingLists, ARowThatNamesASubTableGivesItsOwnCrcErrors)
{
    const auto badCrc = [](Bytes section) {
        test::corruptCrc(section);
        return section;
    };
    struct Case {
        const char* name;
        uint16_t badService;
        const char* row;
    };
    const Case cases[] = {
        {"service 2's sections", 2, "EITpf (0x4E) Service 1 | 0x0012 | 40 | 0 | 500ms | 500ms | "},
        {"service 1's sections", 1,
         "EITpf (0x4E) Service 1 | 0x0012 | 40 | 40 | 500ms | 500ms | 40 CRC errors  [red]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedSection> plan;
        for (const uint16_t service : {1, 2})
            for (const uint8_t section : {0, 1}) {
                const Bytes bytes = service == c.badService ? badCrc(eitPf(service, section)) : eitPf(service, section);
                every(plan, 0x0012, bytes, 500, 0, 10000);
            }
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "eitcrc.ts", 10000, 4000, plan)));
        expectAmong(scan.lines("REPETITION"), {c.row});
        expectAmong(scan.lines("STREAMSTATS"), {"CRC_error: 40   [red]"});
        expectAmong(scan.violations(), {"Section.CRCFail|PID (0x0012) has section stream CRC errors 40 times"});
    }
}

// A 10 s stream whose PMT section at 5 s was damaged on the way (a bit of one header field flipped,
// its CRC_32 as sent): one CRC error, whichever field the bit was in. A damaged program_number names
// a program no PAT lists, and the section counts in no program's figures, but its CRC error counts
// all the same.
TEST(TimingLists, APmtSectionDamagedInItsHeaderIsOneCrcError)
{
    struct Case {
        const char* field;
        size_t byte;  // of the section
        uint8_t bit;
    };
    const Case cases[] = {
        {"program_number", 4, 0x02},
        {"PCR_PID", 9, 0x01},
    };
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Bytes damaged = pmt;
        damaged[c.byte] ^= c.bit;
        std::vector<TimedSection> plan;
        every(plan, 0x0000, test::pat(1, {{1, 0x1000}}), 100, 0, 10000);
        every(plan, 0x1000, pmt, 100, 0, 5000);
        plan.push_back({5000, 0x1000, damaged});
        every(plan, 0x1000, pmt, 100, 5100, 10000);
        TempFolder streams;
        ListScan scan;
        ASSERT_TRUE(scan.run(timedStream(streams, "pmtcrc.ts", 10000, 4000, plan)));
        expectAmong(scan.lines("STREAMSTATS"), {"CRC_error: 1   [red]"});
        expectAmong(scan.violations(), {"Table.CRCError|1 times CRC error occured in tables"});
    }
}

// Six programs whose PMTs (on 0x1001 to 0x1006) come every 100 ms for 10 s; at 5 s one section on
// each PID is damaged on the way, the one on 0x1002 in its program_number (a program no PAT lists),
// the others in their PCR_PID: six CRC errors, and each of the six PIDs has its "Section.CRCFail"
// row, whichever program its damaged section names.
TEST(TimingLists, EveryPidWhoseSectionsFailTheirCrcHasItsRow)
{
    std::vector<PatEntry> programs;
    for (uint16_t program = 1; program <= 6; ++program)
        programs.push_back({program, uint16_t(0x1000 + program)});
    std::vector<TimedSection> plan;
    every(plan, 0x0000, test::pat(1, programs), 100, 0, 10000);
    Strings wanted;
    for (uint16_t program = 1; program <= 6; ++program) {
        const uint16_t pid = uint16_t(0x1000 + program);
        const Bytes pmt = test::pmt(program, 0x0100, {}, {{0x02, uint16_t(0x0200 + program)}});
        Bytes damaged = pmt;
        damaged[program == 2 ? 4 : 9] ^= 0x01;  // program_number, or PCR_PID
        every(plan, pid, pmt, 100, 0, 5000);
        plan.push_back({5000, pid, damaged});
        every(plan, pid, pmt, 100, 5100, 10000);
        char row[80];
        std::snprintf(row, sizeof row, "Section.CRCFail|PID (0x%04X) has section stream CRC errors 1 times", pid);
        wanted.push_back(row);
    }
    TempFolder streams;
    ListScan scan;
    ASSERT_TRUE(scan.run(timedStream(streams, "pmtcrc.ts", 10000, 4000, plan)));
    expectAmong(scan.lines("STREAMSTATS"), {"CRC_error: 6   [red]"});
    Strings rows;
    for (const std::string& violation : scan.violations())
        if (violation.rfind("Section.CRCFail|", 0) == 0)
            rows.push_back(violation);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, wanted);
}

// The PMT of a program is due on the PID the PAT refers it to from the whole PAT version that does:
// the stretch from there to its first PMT there is one of its gaps, and its longest interval. Program 3 moves from PID
// 0x1003 to 0x1103 at 3 s, its first PMT there 0.85 s later; program 7 is added on 0x1007 at 5 s, its
// first PMT 1.96 s later; program 1 is in the first PAT, its first PMT 0.7 s after it.
TEST(TimingLists, APmtLateAfterItsListingIsTimedFromTheListing)
{
    SectionHeader v1;
    v1.version = 1;
    SectionHeader v2;
    v2.version = 2;
    const Bytes pats[] = {test::pat(1, {{1, 0x1001}, {3, 0x1003}}), test::pat(1, {{1, 0x1001}, {3, 0x1103}}, v1),
                          test::pat(1, {{1, 0x1001}, {3, 0x1103}, {7, 0x1007}}, v2)};
    const auto pmt = [](uint16_t program) { return test::pmt(program, 0x0100, {}, {{0x02, uint16_t(0x200 + program)}}); };
    std::vector<TimedSection> plan;
    every(plan, 0x0000, pats[0], 100, 0, 3000);
    every(plan, 0x0000, pats[1], 100, 3000, 5000);
    every(plan, 0x0000, pats[2], 100, 5000, 10000);
    every(plan, 0x1001, pmt(1), 100, 700, 10000);
    every(plan, 0x1003, pmt(3), 100, 0, 3000);
    every(plan, 0x1103, pmt(3), 100, 3850, 10000);
    every(plan, 0x1007, pmt(7), 100, 6960, 10000);
    TempFolder streams;
    ListScan scan;
    ASSERT_TRUE(scan.run(timedStream(streams, "late.ts", 10000, 4000, plan)));
    const Strings rows = scan.lines("REPETITION");
    // The wait is the longest interval; the average is that of the repeats.
    expectAmong(rows, {"PMT (0x02) Program 1 | 0x1001 | 93 | 0 | 100ms | 704ms | 1 times > 500ms  [red]",
                       "PMT (0x02) Program 3 | 0x1003 | 30 | 0 | 100ms | 104ms | ",
                       "PMT (0x02) Program 3 | 0x1103 | 62 | 0 | 100ms | 852ms | 1 times > 500ms  [red]",
                       "PMT (0x02) Program 7 | 0x1007 | 31 | 0 | 100ms | 1.96s | 1 times > 500ms  [red]"});
    expectAmong(scan.lines("STREAMSTATS"), {"PMT_error: 3 times PMT sections did not occur within 0.5s  [red]"});
}

// A stream of 15 s at 1,000 packets a second (1,504,000 bps): the PMT of program 9, which no PAT
// lists, names PCR PID 0x0300 (PCRs at 0.8 times the speed) before the PAT; the PAT lists program
// 1, whose PMT names 0x01F0 (a PCR every 20 ms). Only the listed program's PMT names the clock.
TEST(TimingLists, OnlyThePmtOfAListedProgramNamesTheClock)
{
    const Bytes pat = test::pat(1, {{1, 0x1001}});
    const Bytes pmt1 = test::pmt(1, 0x01F0, {}, {{0x02, 0x01F1}});
    const Bytes pmt9 = test::pmt(9, 0x0300, {}, {{0x02, 0x0301}});
    TsBuilder ts;
    for (int i = 0; i < 15000; ++i) {
        const uint64_t ticks = uint64_t(i) * 27000;  // 1 ms a packet
        if (i % 20 == 0)
            ts.pcrPacket(0x01F0, ticks);
        else if (i % 20 == 10)
            ts.pcrPacket(0x0300, ticks * 8 / 10);
        else if (i < 500 && i % 100 == 3)
            ts.section(0x1009, pmt9);
        else if (i >= 500 && i % 100 == 1)
            ts.section(0x0000, pat);
        else if (i >= 500 && i % 100 == 2)
            ts.section(0x1001, pmt1);
        else
            ts.nullPackets(1);
    }
    TempFolder streams;
    ListScan scan;
    ASSERT_TRUE(scan.run(ts.writeFile(streams.path() + "/unlisted.ts")));
    expectAmong(scan.lines("STREAMSTATS"), {"Bit Rate: 1504000 bps\n", "Duration: 15 seconds\n", "PAT_error: 0"});
    expectAmong(scan.lines("REPETITION"), {"PAT (0x00) | 0x0000 | 145 | 0 | 100ms | 100ms | "});
}

} // namespace
} // namespace orv::test
