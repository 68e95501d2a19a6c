// The table names a caller includes and excludes ("AIT" and "RCT", as the desktop's "Include AIT"
// and "Include RCT" boxes send them) decide, through whole scans, whether the table reaches the
// caller's SI tree and the SI tree document si/<input>.xml.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/endtoend/ScanTiming.h"
#include "core/engine/TempFolder.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ScanEventListener.h"
#include "si/tables/RctFixtures.h"
#include "support/CaptureNames.h"
#include "support/TsBuilder.h"
#include "tests/reports/OutlineTreeDoc.h"

namespace orv::test {
namespace {

// The caller's SI tree as an outline; no list and no histogram.
class OutlineViews final : public SIViewManager {
public:
    SITreeView* getTreeView(const char*) override { return &tree; }
    SIListView* getListView(const char*) override { return nullptr; }
    SIHistogramView* getHistogramView(const char*) override { return nullptr; }
    testing::OutlineTreeView tree;
};

// What one scan left in the two trees: the caller's outline and the SI tree document.
struct Trees {
    std::string outline;
    std::string document;
};

// Scans the input with the table included or excluded, as the caller sends it.
Trees scanWithTable(const std::string& input, const char* table, bool included)
{
    TempFolder folder;
    const std::string si = folder.path() + "/si/";
    std::filesystem::create_directories(si);
    std::filesystem::create_directories(folder.path() + "/demultiplexed");
    OutlineViews views;
    EngineOptions options;
    options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    Engine engine(&views, options);
    engine.setSIFolder(si.c_str());
    engine.setDemultiplexedFolder((folder.path() + "/demultiplexed/").c_str());
    if (included)
        engine.enableTable(table);
    else
        engine.disableTable(table);
    {
        FastScanTiming fast;
        engine.resetSearch();
        EXPECT_EQ(engine.addInputFile(input.c_str()), 0);
        ScanEventListener events;
        EXPECT_EQ(engine.doScan(&events), 1);
    }
    Trees trees;
    for (const auto& doc : views.tree.docs)
        trees.outline += doc->outline;
    std::ifstream file(si + std::filesystem::path(input).filename().string() + ".xml");
    trees.document.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    EXPECT_FALSE(trees.document.empty()) << "no SI tree document of " << input;
    return trees;
}

// Whether a table element stands directly below the root of the caller's tree and in the
// document (where it may carry attributes).
bool inOutline(const Trees& trees, const std::string& table)
{
    return trees.outline.find("\n  " + table + "\n") != std::string::npos;
}

bool inDocument(const Trees& trees, const std::string& table)
{
    return trees.document.find("<" + table + ">") != std::string::npos ||
           trees.document.find("<" + table + " ") != std::string::npos;
}

bool hasTable(const Trees& trees, const std::string& table)
{
    return inOutline(trees, table) && inDocument(trees, table);
}

bool hasNoTable(const Trees& trees, const std::string& table)
{
    return !inOutline(trees, table) && !inDocument(trees, table);
}

// Program 1 whose PMT announces an AIT on 0x00C9 (application_signalling_descriptor) and an RCT
// on 0x00C8 (related_content_descriptor), each sent after it.
std::string writeAitAndRctStream(const std::string& folder)
{
    const Bytes relatedContent = descriptor(0x74, Bytes{});
    const Bytes applicationSignalling = descriptor(0x6F, Bytes{});
    TsBuilder ts;
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, pat(1, {{1, 0x0100}}));
        ts.section(0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}, {0x05, 0x00C8, relatedContent},
                                                {0x05, 0x00C9, applicationSignalling}}));
    }
    for (int repeat = 0; repeat < 30; ++repeat) {
        ts.nullPackets(100);
        ts.section(0x00C8, rct(1, {}, {}));
        ts.section(0x00C9, ait(0x0010, 0x0065));
    }
    return ts.writeFile(folder + "/ait-rct.ts");
}

TEST(IncludedTables, AitAndRctOfAGeneratedStreamFollowTheirSwitches)
{
    TempFolder in;
    const std::string input = writeAitAndRctStream(in.path());
    for (const char* table : {"AIT", "RCT"}) {
        SCOPED_TRACE(table);
        const Trees included = scanWithTable(input, table, true);
        EXPECT_TRUE(hasTable(included, table)) << included.outline;
        const Trees excluded = scanWithTable(input, table, false);
        EXPECT_TRUE(hasNoTable(excluded, table)) << excluded.outline;
        // Only that table leaves: the other one and the PMT stay.
        const std::string other = std::string(table) == "AIT" ? "RCT" : "AIT";
        EXPECT_TRUE(hasTable(excluded, other));
        EXPECT_NE(excluded.document.find("<PMT program=\"1\">"), std::string::npos);
    }
}

// BBC News carries the HbbTV AIT of 0x1BBF: unticking "Include AIT" takes it out of both trees.
TEST(IncludedTables, TheAitOfBbcNewsFollowsIncludeAit)
{
    const std::string input = capturePath("test-206.1.ts");
    if (!std::filesystem::exists(input))
        GTEST_SKIP() << "no capture at " << input;
    const Trees included = scanWithTable(input, "AIT", true);
    EXPECT_TRUE(hasTable(included, "AIT"));
    EXPECT_NE(included.document.find("<PID>0x1BBF</PID>"), std::string::npos);
    const Trees excluded = scanWithTable(input, "AIT", false);
    EXPECT_TRUE(hasNoTable(excluded, "AIT"));
    EXPECT_TRUE(hasTable(excluded, "SDT"));
}

}  // namespace
}  // namespace orv::test
