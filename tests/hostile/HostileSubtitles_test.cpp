// The hostile subtitle streams (support/HostileStreams.h), kept in tests/data/hostile/, scanned with
// every switch on by an engine whose subtitle limits are small enough to reach at once: each scan
// ends with sound outputs, its region bitmaps stay within the limits, each region is written once
// per display set, and the rows say what was refused. bench_hostile scans the same streams with the
// engine's own limits and measures them.
// (KeptHostileStreams_test checks that the kept files are what the helper makes.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "SoundScan.h"
#include "app/WholeRoad.h"
#include "engine/handlers/subtitles/SubtitleBudget.h"
#include "KeptHostileStreams.h"
#include "support/HostileStreams.h"

namespace orv::test::hostile {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = uint64_t(1) << 20;

SubtitleLimits testLimits()
{
    SubtitleLimits limits;
    limits.bitmapBytes = 24 * kMiB;
    limits.bitmapFiles = 40;
    limits.pageRegionBytes = 4 * kMiB;
    limits.regionBytes = 12 * kMiB;
    return limits;
}

struct Scanned {
    std::vector<std::string> faults;
    std::vector<std::vector<std::string>> subtitleRows;
    std::vector<std::string> limitRows;  // "rule|text" of the subtitle limits
    uint64_t bitmapBytes = 0;            // in the output folder
    uint64_t bitmapFiles = 0;
    uint32_t bitmapWrites = 0;  // every write, also over a file written before
    uint64_t dumpBytes = 0;     // of the segment dumps
    uint64_t dumpedSegments = 0;
};

Scanned scan(const std::string& name, const SubtitleLimits& limits = testLimits())
{
    EngineOptions options;
    options.subtitleLimits = limits;
    WholeRoad road({}, options);
    Watchdog watchdog(std::chrono::seconds(60));
    watchdog.arm(name, "");
    const int result = road.scan(keptHostilePath(name));
    watchdog.disarm();
    Scanned s;
    s.faults = faultsOfScan(road, result);
    for (const auto& [path, bytes] : road.outputs()) {
        if (fs::path(path).extension() == ".bmp") {
            s.bitmapBytes += bytes.size();
            ++s.bitmapFiles;
        }
        if (fs::path(path).filename() == "SubtitleSegments.xml") {
            s.dumpBytes += bytes.size();
            // Every segment's element holds its one sync byte.
            for (size_t at = bytes.find("<Sync>"); at != std::string::npos; at = bytes.find("<Sync>", at + 1))
                ++s.dumpedSegments;
        }
    }
    s.bitmapWrites = road.engine().subtitleBudget()->bitmapFiles();
    ListLines lists = road.lists();
    for (const std::string& line : lists["SUBTITLES"])
        s.subtitleRows.push_back({line});
    for (const std::string& line : lists["VIOLATIONS"])
        if (line.rfind("Subtitle.OutputLimit|", 0) == 0 || line.rfind("Subtitle.MemoryLimit|", 0) == 0)
            s.limitRows.push_back(line.substr(0, line.find("| p")));
    return s;
}

std::string limitRow(const char* rule, const std::string& pid, const char* what)
{
    return std::string(rule) + "|Program 1 (eng) DVB subtitles PID (" + pid + ") " + what;
}

const char* const kOutputLimit =
    "region bitmaps not written: the scan's subtitle output limit (24576 KiB, 40 files) was reached";
const char* const kMemoryLimit =
    "regions not drawn: the subtitle region memory limit (4096 KiB per page, 12288 KiB per scan) was reached";

// One handler: the rows are the same on every run.
TEST(HostileSubtitleStreams, OnePageOf256RegionsStaysWithinTheLimitsAndSaysWhatWasRefused)
{
    const Scanned s = scan("subtitle-256-regions.ts");
    EXPECT_TRUE(s.faults.empty()) << ::testing::PrintToString(s.faults);
    // Four 4-bit regions fit the page's memory (124 are not drawn); the 128 8-bit regions need
    // none. Of the 4 x 132 bitmaps of the four display sets, those written fill the 24 MiB.
    EXPECT_EQ(s.subtitleRows,
              (std::vector<std::vector<std::string>>{
                  {"Program 1 (eng)|0x0100|1|4|268|4-bit|0|514 region bitmaps not written (output limit),124 regions "
                   "not drawn (memory limit)| p1 i0 k0"}}));
    EXPECT_EQ(s.limitRows, (std::vector<std::string>{limitRow("Subtitle.MemoryLimit", "0x0100", kMemoryLimit),
                                                     limitRow("Subtitle.OutputLimit", "0x0100", kOutputLimit)}));
    EXPECT_LE(s.bitmapBytes, testLimits().bitmapBytes);
    EXPECT_EQ(s.bitmapFiles, 14u);
    EXPECT_EQ(s.bitmapWrites, 14u);
}

TEST(HostileSubtitleStreams, TwoHundredObjectsInOnePesWriteEachRegionOnce)
{
    const Scanned s = scan("subtitle-200-objects.ts");
    EXPECT_TRUE(s.faults.empty()) << ::testing::PrintToString(s.faults);
    // Eight of the sixteen 2-bit regions fit the page's memory; the eight drawn are written once
    // each, not once per object segment (200 x 16 writes).
    EXPECT_EQ(s.bitmapFiles, 8u);
    EXPECT_EQ(s.bitmapWrites, 8u);
    EXPECT_EQ(s.subtitleRows, (std::vector<std::vector<std::string>>{
                                  {"Program 1 (eng)|0x0100|1|1|218|2-bit|0|8 regions not drawn (memory limit)| p1 i0 k0"}}));
    EXPECT_EQ(s.limitRows, (std::vector<std::string>{limitRow("Subtitle.MemoryLimit", "0x0100", kMemoryLimit)}));
}

// Ten handlers (eight PIDs, the first named three times) share the scan's limits: which of them
// meets a limit first depends on their threads, so only the totals are fixed.
TEST(HostileSubtitleStreams, EightPidsShareTheScansLimits)
{
    const Scanned s = scan("subtitle-8-pids.ts");
    EXPECT_TRUE(s.faults.empty()) << ::testing::PrintToString(s.faults);
    EXPECT_LE(s.bitmapBytes, testLimits().bitmapBytes);
    EXPECT_LE(s.bitmapWrites, testLimits().bitmapFiles);
    ASSERT_EQ(s.subtitleRows.size(), 10u);
    const std::regex comment(
        R"(.*\|(\d+ region bitmaps not written \(output limit\))?,?(\d+ regions not drawn \(memory limit\))?\| p[01] i0 k0)");
    uint64_t refused = 0;
    uint64_t undrawn = 0;
    for (const auto& row : s.subtitleRows) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(row[0], m, comment)) << row[0];
        refused += m[1].matched ? std::stoul(m[1].str()) : 0;
        undrawn += m[2].matched ? std::stoul(m[2].str()) : 0;
    }
    // Three display sets of 32 regions on each page: what was drawn and not written, and the 4-bit
    // regions beyond the scan's 12 MiB (three pages' worth).
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(undrawn, 10u * 8 - 3 * 4);
    ASSERT_EQ(s.limitRows.size(), 2u);
    std::vector<std::string> rules;
    for (const std::string& row : s.limitRows)
        rules.push_back(row.substr(0, row.find('|')));
    std::sort(rules.begin(), rules.end());
    EXPECT_EQ(rules, (std::vector<std::string>{"Subtitle.MemoryLimit", "Subtitle.OutputLimit"}));
}

// The segment dumps of the ten handlers share the scan's dump limit: together they stay within it,
// each is a complete document, every segment is either dumped or counted in its row, and the first
// refusal is one row. Which handler meets the limit first depends on their threads.
TEST(HostileSubtitleStreams, TenHandlersShareTheScansSegmentDumpLimit)
{
    SubtitleLimits limits = testLimits();
    limits.segmentDumpBytes = 96 << 10;
    const Scanned s = scan("subtitle-8-pids.ts", limits);
    EXPECT_TRUE(s.faults.empty()) << ::testing::PrintToString(s.faults);
    EXPECT_LE(s.dumpBytes, limits.segmentDumpBytes);
    ASSERT_EQ(s.subtitleRows.size(), 10u);
    // "<name>|<PID>|<PES packets>|<page compositions>|<segments>|...|<comment>| p..."
    const std::regex row(R"(([^|]*\|){4}(\d+)\|.*?((\d+) segments not dumped \(output limit\))?\| p[01] i0 k0)");
    uint64_t segments = 0;
    uint64_t notDumped = 0;
    for (const auto& r : s.subtitleRows) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r[0], m, row)) << r[0];
        segments += std::stoul(m[2].str());
        notDumped += m[4].matched ? std::stoul(m[4].str()) : 0;
    }
    EXPECT_GT(notDumped, 0u);
    EXPECT_EQ(s.dumpedSegments + notDumped, segments);
    size_t dumpRows = 0;
    for (const std::string& r : s.limitRows)
        dumpRows += r.find("segments not dumped: the scan's subtitle segment dump limit (96 KiB) was reached") !=
                    std::string::npos;
    EXPECT_EQ(dumpRows, 1u);
}

}  // namespace
}  // namespace orv::test::hostile
