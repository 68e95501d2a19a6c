// Two scans of the same capture with every analysis switched on leave the same files, byte for
// byte, and the same rows in every list: an engineer who scans a capture again, or on another
// machine, must get the same report. Rows of the violation lists come from several handler
// threads, so only their multiset must match; every other list must match in order.
//
// CI runs the small captures below; scripts/check-determinism.sh sets ORV_SAME_OUTPUTS_ALL=1 to run
// every capture of the developers' folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WholeRoad.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Lists whose rows come from more than one thread (the searcher and the stream handlers' workers).
const std::set<std::string> kMultisetLists = {"VIOLATIONS"};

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

// Where two readings of the lists differ, one line per list; empty when equal.
std::vector<std::string> listDifferences(ListLines first, ListLines second)
{
    std::vector<std::string> differences;
    std::set<std::string> names;
    for (const auto& [name, rows] : first)
        names.insert(name);
    for (const auto& [name, rows] : second)
        names.insert(name);
    for (const std::string& name : names) {
        std::vector<std::string>& a = first[name];
        std::vector<std::string>& b = second[name];
        if (kMultisetLists.count(name) != 0) {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
        }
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

    // Rows of the violation list may come in another order; rows of any other list may not.
    const ListLines rows = {{"VIOLATIONS", {"a", "b"}}, {"PIDLIST", {"c", "d"}}};
    EXPECT_TRUE(listDifferences(rows, {{"VIOLATIONS", {"b", "a"}}, {"PIDLIST", {"c", "d"}}}).empty());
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

// Every capture of the developers' folder, when the script asks for them.
std::vector<Case> cases()
{
    const char* all = std::getenv("ORV_SAME_OUTPUTS_ALL");
    if (all == nullptr || std::string(all) != "1")
        return smallCaptures();
    std::vector<Case> every;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ORV_STREAMS_DIR, error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".ts" || extension == ".mts"))
            every.push_back({entry.path().filename().string(), {}});
    }
    std::sort(every.begin(), every.end(), [](const Case& a, const Case& b) { return a.file < b.file; });
    return every;
}

class SameOutputs : public ::testing::TestWithParam<Case> {};

TEST_P(SameOutputs, TwoScansWithEverySwitchOnWriteTheSameFilesAndRows)
{
    const fs::path capture = capturePath(GetParam().file);
    if (!fs::exists(capture))
        GTEST_SKIP() << "no capture at " << capture;
    WholeRoad road(GetParam().program);
    // The engine takes M2TS captures by their extension ".m2ts".
    fs::path input = capture;
    if (capture.extension() == ".mts") {
        input = fs::path(road.folder()) / (capture.stem().string() + ".m2ts");
        fs::create_symlink(fs::absolute(capture), input);
    }
    ASSERT_EQ(road.scan(input.string()), 1);
    const FolderBytes firstFiles = road.outputs();
    const ListLines firstLists = road.lists();
    const std::vector<std::string> firstHistogram = road.histogramCalls();
    ASSERT_EQ(road.scan(input.string()), 1);
    const FolderBytes secondFiles = road.outputs();

    EXPECT_GT(firstFiles.size(), 2u);  // at least the SI tree and the PID summary
    EXPECT_TRUE(folderDifferences(firstFiles, secondFiles).empty())
        << "files that differ:\n" << joined(folderDifferences(firstFiles, secondFiles));
    EXPECT_TRUE(listDifferences(firstLists, road.lists()).empty())
        << "lists that differ:\n" << joined(listDifferences(firstLists, road.lists()));
    EXPECT_EQ(firstHistogram, road.histogramCalls());
    EXPECT_TRUE(clockLeaks(firstFiles, firstLists, todaysDates()).empty())
        << "the clock of the scan shows in:\n" << joined(clockLeaks(firstFiles, firstLists, todaysDates()));
}

INSTANTIATE_TEST_SUITE_P(Streams, SameOutputs, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param.file); });

}  // namespace
}  // namespace orv::test
