// Every developers' capture scanned twice through the whole engine with recording result views:
// no row has more cells than its list has columns, the second scan lists the same rows in the same
// order, and the program list shows what a broadcast engineer can check in the capture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unistd.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/endtoend/ScanTiming.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanEventListener.h"
#include "model/RecordingViews.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// What one list showed after a scan.
using ListRows = std::map<std::string, std::vector<test::RecordedRow>>;

std::vector<std::string> everyListName()
{
    return std::vector<std::string>(std::begin(ListViewSet::kListNames), std::end(ListViewSet::kListNames));
}

// An engine over recording views of every list, writing its files into a folder of its own.
class RecordedEngine {
public:
    RecordedEngine() : views_(everyListName(), true), folder_(fs::temp_directory_path() / uniqueName())
    {
        fs::create_directories(folder_);
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        engine_ = std::make_unique<Engine>(&views_, options);
        engine_->setSIFolder(folder_.c_str());
        engine_->setDemultiplexedFolder(folder_.c_str());
        engine_->setReportFolder(folder_.c_str());
    }
    ~RecordedEngine()
    {
        engine_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    bool addInput(const std::string& path) { return engine_->addInputFile(path.c_str()) == 0; }
    // One scan; the rows of every list afterwards.
    ListRows scan()
    {
        test::FastScanTiming fast;
        ScanEventListener events;
        EXPECT_EQ(engine_->doScan(&events), 1);
        ListRows rows;
        for (const auto& [name, view] : views_.lists)
            rows[name] = view->rows;
        return rows;
    }
    size_t columnCount(const std::string& list) { return views_.list(list)->columns.size(); }

private:
    static std::string uniqueName()
    {
        static int count = 0;
        return "orv-lists-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    }

    test::RecordingViewManager views_;
    fs::path folder_;
    std::unique_ptr<Engine> engine_;
};

// The captures of the folder the engine takes by their extension; an M2TS capture with the
// extension ".mts" is scanned through a link named ".m2ts".
std::vector<fs::path> captures()
{
    std::vector<fs::path> files;
    const fs::path folder(ORV_STREAMS_DIR);
    if (!fs::is_directory(folder))
        return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".ts" || extension == ".mts"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string rowText(const test::RecordedRow& row)
{
    std::string text;
    for (const std::string& cell : row.cells)
        text += cell + "|";
    return text + " p" + std::to_string(row.priority) + " i" + std::to_string(row.icon) + " k" +
           std::to_string(row.key);
}

bool sameRows(const std::vector<test::RecordedRow>& a, const std::vector<test::RecordedRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (rowText(a[i]) != rowText(b[i]))
            return false;
    return true;
}

class EveryCapture : public ::testing::TestWithParam<fs::path> {};

TEST_P(EveryCapture, ListsTheSameRowsOnASecondScanWithNoRowWiderThanItsList)
{
    const fs::path& capture = GetParam();
    std::optional<test::TempFile> link;
    fs::path input = capture;
    if (capture.extension() == ".mts") {
        link.emplace(capture.stem().string() + ".m2ts");
        fs::create_symlink(fs::absolute(capture), link->path());
        input = link->path();
    }
    RecordedEngine engine;
    ASSERT_TRUE(engine.addInput(input.string()));
    const ListRows first = engine.scan();
    const ListRows second = engine.scan();
    for (const auto& [list, rows] : first) {
        SCOPED_TRACE(list);
        const size_t columns = engine.columnCount(list);
        for (const test::RecordedRow& row : rows)
            EXPECT_LE(row.cells.size(), columns) << rowText(row);
        EXPECT_TRUE(sameRows(rows, second.at(list)));
    }
    // Every input gets its program list, if only its message row.
    EXPECT_FALSE(first.at("PROGLIST").empty());
}

INSTANTIATE_TEST_SUITE_P(Streams, EveryCapture, ::testing::ValuesIn(captures()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.filename().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryCapture);

// The PROGLIST rows of one capture, as "program|PID|component|tags|comment p<priority> i<icon>".
std::vector<std::string> programRows(const std::string& file)
{
    std::vector<std::string> texts;
    RecordedEngine engine;
    if (!engine.addInput(std::string(ORV_STREAMS_DIR) + "/" + file))
        return texts;
    const ListRows lists = engine.scan();
    for (const test::RecordedRow& row : lists.at("PROGLIST")) {
        const std::string text = rowText(row);
        texts.push_back(text.substr(0, text.rfind(" k")));  // without the key
    }
    return texts;
}

bool hasRow(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

TEST(ProgramListCaptures, RaiMultiplexListsItsEightServicesWithoutFindings)
{
    const std::vector<std::string> rows = programRows("test-108.ts");
    if (rows.empty())
        GTEST_SKIP() << "no developers' captures";
    std::vector<std::string> names;
    for (const std::string& row : rows) {
        if (row[0] != '|')
            names.push_back(row.substr(0, row.find('|')));
        EXPECT_NE(row.find(" p0 i0"), std::string::npos) << row;  // every PID came, none scrambled
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Rai 1", "Rai 2", "Rai 3 TGR Emilia Romagna", "Rai Radio1",
                                               "Rai Radio2", "Rai Radio3", "Test HEVC main10", "Rai News 24"}));
    EXPECT_EQ(rows.size(), 64u);
    EXPECT_EQ(rows[0], "Rai 1|0x0200|Program 3401 MPEG-2 Video Stream|-|| p0 i0");
    EXPECT_TRUE(hasRow(rows, "|0x0BB9|Program 3401 MHP Carousel (0x003D)|41|| p0 i0"));
}

TEST(ProgramListCaptures, ScrambledCanalPlusServicesCarryThePadlock)
{
    const std::vector<std::string> rows = programRows("test-011.ts");
    if (rows.empty())
        GTEST_SKIP() << "no developers' captures";
    EXPECT_EQ(rows[0], "8801|0x00A6|Program 8801 ECM Nagravision (0x1811)|-|| p0 i0");
    // The scrambled streams are covered by the program's CA descriptors: padlock, no comment.
    EXPECT_TRUE(hasRow(rows, "|0x006E|Program 8801 H.264 AVC Video Stream|-|| p0 i14"));
    EXPECT_TRUE(hasRow(rows, "|0x006E|PCR PID|-|| p0 i14"));
    // An ECM PID and a subtitle PID the PMT names that never came.
    EXPECT_TRUE(hasRow(rows, "|0x00B1|Program 8801 ECM Nagravision (0x1883)|-|PID not transmitted| p1 i0"));
    EXPECT_TRUE(hasRow(rows, "|0x008E|Program 8801 DVB Subtitles (fra)|-|PID not transmitted| p1 i0"));
    // Programs 8802 (in the clear), 8804, 8805 and 8806 follow.
    EXPECT_TRUE(hasRow(rows, "8802|0x00D2|Program 8802 H.264 AVC Video Stream|-|| p0 i0"));
    EXPECT_EQ(rows.back(), "|0x0262|PCR PID|-|| p0 i14");
}

TEST(ProgramListCaptures, DeclaredPidsWithoutPacketsAreRed)
{
    const std::vector<std::string> rows = programRows("test-137.ts");
    if (rows.empty())
        GTEST_SKIP() << "no developers' captures";
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "3012|0x0079|Program 3012 H.265 HEVC Video Stream|-|| p0 i0",
                        "|0x007A|Program 3012 AAC Audio Stream ADTS (eng)|-|PID not transmitted| p1 i0",
                        "|0x0081|Program 3012 User Private Stream|-|PID not transmitted| p1 i0",
                        "|0x0079|PCR PID|-|| p0 i0",
                    }));
}

TEST(ProgramListCaptures, SiOnlyCaptureHasNoMpegPrograms)
{
    const std::vector<std::string> rows = programRows("test-184.ts");
    if (rows.empty())
        GTEST_SKIP() << "no developers' captures";
    EXPECT_EQ(rows, (std::vector<std::string>{"No Mpeg Programs found|-|-|-|-| p0 i0"}));
}

}  // namespace
}  // namespace orv
