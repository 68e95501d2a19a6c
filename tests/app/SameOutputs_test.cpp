// Three scans of the same capture with every analysis switched on leave the same files, byte for
// byte, and the same rows in every list, in the same order: an engineer who scans a capture again,
// or on another machine, must get the same report. Rows reach the violation list from the stream
// handlers' threads as well as from the searcher; their order must not depend on the threads'.
//
// CI runs the small captures below; scripts/check-determinism.sh sets ORV_SAME_OUTPUTS_ALL=1 to run
// every capture of the developers' folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "support/TsBuilder.h"
#include "support/CaptureNames.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Scans of each capture compared with the first.
constexpr int kScans = 3;

// Where two readings of one output folder differ, one line per difference; empty when equal.
std::vector<std::string> folderDifferences(const FolderBytes& first, const FolderBytes& second)
{
    std::vector<std::string> differences;
    for (const auto& [name, bytes] : first) {
        auto other = second.find(name);
        if (other == second.end()) {
            differences.push_back(name + ": only after the first scan");
            continue;
        }
        if (bytes == other->second)
            continue;
        const auto [a, b] = std::mismatch(bytes.begin(), bytes.end(), other->second.begin(), other->second.end());
        const size_t at = static_cast<size_t>(a - bytes.begin());
        std::ostringstream line;
        line << name << ": " << bytes.size() << " and " << other->second.size() << " bytes, first difference at "
             << at << ": \"" << bytes.substr(at, 40) << "\" and \"" << other->second.substr(at, 40) << "\"";
        differences.push_back(line.str());
        (void)b;
    }
    for (const auto& [name, bytes] : second)
        if (first.count(name) == 0)
            differences.push_back(name + ": only after the second scan");
    return differences;
}

// Where two readings of the lists differ, in their rows or the order of their rows, one line per
// list; empty when equal.
std::vector<std::string> listDifferences(ListLines first, ListLines second)
{
    std::vector<std::string> differences;
    std::set<std::string> names;
    for (const auto& [name, rows] : first)
        names.insert(name);
    for (const auto& [name, rows] : second)
        names.insert(name);
    for (const std::string& name : names) {
        const std::vector<std::string>& a = first[name];
        const std::vector<std::string>& b = second[name];
        if (a == b)
            continue;
        const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        std::ostringstream line;
        line << name << ": " << a.size() << " and " << b.size() << " rows, first difference: \""
             << (x != a.end() ? *x : std::string("(none)")) << "\" and \"" << (y != b.end() ? *y : std::string("(none)"))
             << "\"";
        differences.push_back(line.str());
    }
    return differences;
}

// Today's date as a report would print it, in the usual forms, local and UTC. Two scans made in
// the same second would agree on a time of day, so a clock that leaks into an output is caught by
// its date instead: no capture of the folder was recorded today.
std::vector<std::string> todaysDates()
{
    std::vector<std::string> dates;
    const std::time_t now = std::time(nullptr);
    std::tm parts[2] = {};
    gmtime_r(&now, &parts[0]);
    localtime_r(&now, &parts[1]);
    for (const std::tm& day : parts)
        for (const char* format : {"%Y-%m-%d", "%Y/%m/%d", "%d/%m/%Y", "%d.%m.%Y", "%Y%m%d", "%d %b %Y", "%b %d"}) {
            char text[32] = {};
            if (std::strftime(text, sizeof text, format, &day) > 0)
                dates.emplace_back(text);
        }
    return dates;
}

// Where the clock of the scan shows in a file's name or bytes or in a list row, one line each.
std::vector<std::string> clockLeaks(const FolderBytes& files, const ListLines& lists,
                                    const std::vector<std::string>& dates)
{
    std::vector<std::string> leaks;
    for (const std::string& date : dates) {
        for (const auto& [name, bytes] : files)
            if (name.find(date) != std::string::npos || bytes.find(date) != std::string::npos)
                leaks.push_back(name + " holds \"" + date + "\"");
        for (const auto& [name, rows] : lists)
            for (const std::string& row : rows)
                if (row.find(date) != std::string::npos)
                    leaks.push_back("list " + name + " holds \"" + date + "\": " + row);
    }
    return leaks;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

TEST(SameOutputsComparison, FindsOneChangedByteOneMissingFileAndOneReorderedRow)
{
    const FolderBytes first = {{"si/a.xml", "<a>x</a>"}, {"demultiplexed/a/Pids.txt", "0x0000"}};
    FolderBytes changed = first;
    changed["si/a.xml"][4] = 'y';
    EXPECT_EQ(folderDifferences(first, first).size(), 0u);
    ASSERT_EQ(folderDifferences(first, changed).size(), 1u);
    EXPECT_NE(folderDifferences(first, changed)[0].find("si/a.xml: 8 and 8 bytes, first difference at 4"),
              std::string::npos);
    FolderBytes missing = first;
    missing.erase("demultiplexed/a/Pids.txt");
    EXPECT_EQ(folderDifferences(first, missing), std::vector<std::string>{"demultiplexed/a/Pids.txt: only after the first scan"});

    // Rows of no list may come in another order, the violation list's included.
    const ListLines rows = {{"VIOLATIONS", {"a", "b"}}, {"PIDLIST", {"c", "d"}}};
    EXPECT_TRUE(listDifferences(rows, rows).empty());
    EXPECT_EQ(listDifferences(rows, {{"VIOLATIONS", {"b", "a"}}, {"PIDLIST", {"c", "d"}}}),
              std::vector<std::string>{"VIOLATIONS: 2 and 2 rows, first difference: \"a\" and \"b\""});
    EXPECT_EQ(listDifferences(rows, {{"VIOLATIONS", {"a", "b"}}, {"PIDLIST", {"d", "c"}}}).size(), 1u);
    EXPECT_EQ(listDifferences(rows, {{"VIOLATIONS", {"a", "a"}}, {"PIDLIST", {"c", "d"}}}).size(), 1u);

    // The date of the day, in a file or in a row, is the clock leaking into the outputs.
    const FolderBytes dated = {{"si/a.xml", "<a>saved 2031-02-03</a>"}, {"b.txt", "2019-01-22"}};
    EXPECT_EQ(clockLeaks(dated, rows, {"2031-02-03"}), std::vector<std::string>{"si/a.xml holds \"2031-02-03\""});
    EXPECT_EQ(clockLeaks({}, {{"PIDLIST", {"x 03.02.2031|"}}}, {"03.02.2031"}).size(), 1u);
    EXPECT_GE(todaysDates().size(), 7u);
}

// A capture, and the program to extract from it as well.
struct Case {
    std::string file;
    std::optional<uint16_t> program;
};

void PrintTo(const Case& value, std::ostream* out) { *out << value.file; }

// Small captures that between them reach every handler kind: CI runs these.
std::vector<Case> smallCaptures()
{
    return {
        {"test-018.ts", 1},          // AIT, MHP signalling, CA descriptors, SI of a satellite multiplex
        {"test-012.ts", {}},          // teletext subtitles and VBI
        {"test-030.ts", {}},          // CAT and EMMs, EIT p/f, TEI packets, CC errors
        {"opencaster-ocdir1.ts", {}},  // an object carousel
        {"test-171.11.ts", {}},        // 204-byte packets, ISDB tables, a data carousel
        {"ref-test-202.ts", {}},       // teletext and audio tracks
        {"test-206.1.ts", {}},         // DVB subtitles, audio, an MHEG-5 object carousel
    };
}

// Every capture of the developers' folder, when the script asks for them (the small ones, each
// skipping, when there is no such folder).
std::vector<Case> cases()
{
    const char* all = std::getenv("ORV_SAME_OUTPUTS_ALL");
    if (all == nullptr || std::string(all) != "1")
        return smallCaptures();
    std::vector<Case> every;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(streamsDir(), error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".ts" || extension == ".mts"))
            every.push_back({entry.path().filename().string(), {}});
    }
    if (every.empty())
        return smallCaptures();
    std::sort(every.begin(), every.end(), [](const Case& a, const Case& b) { return a.file < b.file; });
    return every;
}

class SameOutputs : public ::testing::TestWithParam<Case> {};

TEST_P(SameOutputs, ThreeScansWithEverySwitchOnWriteTheSameFilesAndRowsInOrder)
{
    const fs::path capture = capturePath(GetParam().file);
    if (!fs::exists(capture))
        GTEST_SKIP() << "no capture at " << capture;
    WholeRoad road(GetParam().program);
    const fs::path input = capture;
    ASSERT_EQ(road.scan(input.string()), 1);
    const FolderBytes firstFiles = road.outputs();
    const ListLines firstLists = road.lists();
    const std::vector<std::string> firstHistogram = road.histogramCalls();
    const std::vector<std::string> firstTree = road.treeCalls();
    EXPECT_GT(firstFiles.size(), 2u);  // at least the SI tree and the PID summary
    EXPECT_FALSE(firstTree.empty());
    EXPECT_TRUE(clockLeaks(firstFiles, firstLists, todaysDates()).empty())
        << "the clock of the scan shows in:\n" << joined(clockLeaks(firstFiles, firstLists, todaysDates()));
    EXPECT_EQ(listDisagreements(road.listCells(), ScanEnd::Whole), std::vector<std::string>{});

    for (int scan = 2; scan <= kScans; ++scan) {
        SCOPED_TRACE(::testing::Message() << "scan " << scan);
        ASSERT_EQ(road.scan(input.string()), 1);
        const FolderBytes files = road.outputs();
        const ListLines lists = road.lists();
        EXPECT_TRUE(folderDifferences(firstFiles, files).empty())
            << "files that differ:\n" << joined(folderDifferences(firstFiles, files));
        EXPECT_TRUE(listDifferences(firstLists, lists).empty())
            << "lists that differ:\n" << joined(listDifferences(firstLists, lists));
        EXPECT_EQ(firstHistogram, road.histogramCalls());
        EXPECT_TRUE(firstTree == road.treeCalls()) << "the SI tree differs";
    }
}

// Every occurrence of one text replaced by another.
std::string renamed(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A 192-byte stream as a camcorder records it: PAT, PMT of one H.264 service, a PCR every 40 ms.
Bytes camcorderStream()
{
    TsBuilder ts(192);
    const Bytes patSection = pat(1, {{1, 0x0100}});
    const Bytes pmtSection = pmt(1, 0x1011, {}, {{0x1B, 0x1011}});
    for (int i = 0; i < 400; ++i) {
        if (i % 50 == 0) {
            ts.section(0x0000, patSection);
            ts.section(0x0100, pmtSection);
        }
        if (i % 20 == 0)
            ts.pcrPacket(0x1011, uint64_t(i) * 27000000 / 500);  // 500 packets a second
        else
            ts.nullPackets(1);
    }
    return ts.bytes();
}

// AVCHD camcorders name their 192-byte M2TS recordings ".mts": the engine takes such a file and
// reports on it what it reports on the same bytes named ".m2ts".
TEST(MtsInputs, AnMtsFileScansLikeTheSameBytesNamedM2ts)
{
    struct Case {
        const char* name;
        std::string capture;  // a developers' capture, or empty for the generated stream
    };
    const Case cases[] = {{"generated", ""}, {"camcorder capture", capturePath("exiftool-M2TS.mts")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.capture.empty() && !fs::exists(c.capture))
            continue;
        TempFolder inputs;
        const std::string mts = inputs.path() + "/clip.mts";
        const std::string m2ts = inputs.path() + "/clip.m2ts";
        if (c.capture.empty()) {
            const Bytes bytes = camcorderStream();
            std::ofstream(mts, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
        } else {
            fs::copy_file(c.capture, mts);
        }
        fs::copy_file(mts, m2ts);
        WholeRoad road;
        ASSERT_EQ(road.scan(m2ts), 1);
        const FolderBytes asM2ts = road.outputs();
        const ListLines m2tsLists = road.lists();
        ASSERT_EQ(road.scan(mts), 1) << "the engine refused the .mts file";
        FolderBytes asMts;
        for (const auto& [name, bytes] : road.outputs())
            asMts[renamed(name, "clip.mts", "clip.m2ts")] = renamed(bytes, "clip.mts", "clip.m2ts");
        ListLines mtsLists;
        for (const auto& [name, rows] : road.lists())
            for (const std::string& row : rows)
                mtsLists[name].push_back(renamed(row, "clip.mts", "clip.m2ts"));
        EXPECT_TRUE(folderDifferences(asM2ts, asMts).empty()) << joined(folderDifferences(asM2ts, asMts));
        EXPECT_TRUE(listDifferences(m2tsLists, mtsLists).empty()) << joined(listDifferences(m2tsLists, mtsLists));
        const std::vector<std::string>& health = mtsLists["STREAMSTATS"];
        EXPECT_NE(std::find(health.begin(), health.end(), "TS packet size: 192 bytes\n| p0 i0 k0"), health.end());
        EXPECT_GT(mtsLists["PIDLIST"].size(), 1u);
    }
}

// A capture with a long stretch of bytes that are no transport stream: copies of the Rai
// multiplex, random bytes, copies again. CI scans small ones; ORV_FULL_HOLE_CAPTURES=1 scans them at
// the sizes of the field reports (ten copies around 32 MiB, and 64 MiB between two copies).
struct HoleCapture {
    const char* name;
    int copiesBefore;
    size_t randomBytes;
    int copiesAfter;
};

std::vector<HoleCapture> holeCaptures()
{
    const char* full = std::getenv("ORV_FULL_HOLE_CAPTURES");
    if (full != nullptr && std::string(full) == "1")
        return {{"hole", 10, size_t(32) << 20, 10}, {"random between two copies", 1, size_t(64) << 20, 1}};
    return {{"hole", 2, size_t(3) << 20, 2}, {"random between two copies", 1, size_t(5) << 20, 1}};
}

// Writes the capture into folder; its path.
std::string writeHoleCapture(const HoleCapture& capture, const std::string& folder, const std::string& multiplex)
{
    const std::string path = folder + "/" + caseName(capture.name) + ".ts";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < capture.copiesBefore; ++i)
        out << multiplex;
    std::mt19937 random(54);
    std::string noise(capture.randomBytes, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    // Where the next packet should start, a 0x47 is taken as one, as a receiver takes it: the
    // stretch begins with another byte, so it is all bytes without sync.
    noise[0] = 0x00;
    out << noise;
    for (int i = 0; i < capture.copiesAfter; ++i)
        out << multiplex;
    return path;
}

// The PIDs of a PIDLIST.
std::set<std::string> pidsListed(const std::vector<std::string>& rows)
{
    std::set<std::string> pids;
    for (const std::string& row : rows)
        pids.insert(row.substr(0, row.find('|')));
    return pids;
}

// Whether the engine locks on a packet start depends only on the bytes, never on how many of them
// had arrived when it looked: the same capture handed over in pieces of other sizes (each taken
// whole before the next comes, so no thread timing decides where the demultiplexer meets a piece's
// end) gives the same rows, tree, histograms and files. The random bytes become neither packets nor
// PIDs, and are counted as bytes without sync.
TEST(SameOutputsInPieces, ACaptureWithNoTransportStreamInItsMiddleGivesTheSameResultsHoweverItArrives)
{
    const fs::path multiplexPath = capturePath("test-108.ts");
    if (!fs::exists(multiplexPath))
        GTEST_SKIP() << "no capture at " << multiplexPath;
    std::ifstream in(multiplexPath, std::ios::binary);
    const std::string multiplex((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::vector<size_t>> plans = {
        {},  // the engine's own reads
        {131072},
        {1000, 65536, 1321, 300000},
        {12305, 777777, 50000},
        {613, 1, 200000, 612, 31337},
    };
    WholeRoad alone;
    ASSERT_EQ(alone.scan(multiplexPath.string()), 1);
    const std::set<std::string> multiplexPids = pidsListed(alone.lists()["PIDLIST"]);

    for (const HoleCapture& capture : holeCaptures()) {
        SCOPED_TRACE(capture.name);
        TempFolder folder;
        const std::string input = writeHoleCapture(capture, folder.path(), multiplex);
        WholeRoad road;
        FolderBytes files;
        ListLines lists;
        std::vector<std::string> histogram, tree;
        for (size_t i = 0; i < plans.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "plan " << i);
            road.fileSource()->setReadPlan(plans[i]);
            ASSERT_EQ(road.scan(input), 1);
            if (i == 0) {
                files = road.outputs();
                lists = road.lists();
                histogram = road.histogramCalls();
                tree = road.treeCalls();
                const std::vector<std::string>& health = lists["STREAMSTATS"];
                EXPECT_NE(std::find(health.begin(), health.end(),
                                    std::to_string(capture.randomBytes) + " bytes without sync\n| p1 i0 k0"),
                          health.end());
                EXPECT_EQ(pidsListed(lists["PIDLIST"]), multiplexPids);
                continue;
            }
            EXPECT_TRUE(folderDifferences(files, road.outputs()).empty())
                << "files that differ:\n" << joined(folderDifferences(files, road.outputs()));
            EXPECT_TRUE(listDifferences(lists, road.lists()).empty())
                << "lists that differ:\n" << joined(listDifferences(lists, road.lists()));
            EXPECT_EQ(histogram, road.histogramCalls());
            EXPECT_TRUE(tree == road.treeCalls()) << "the SI tree differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, SameOutputs, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param.file); });

}  // namespace
}  // namespace orv::test
