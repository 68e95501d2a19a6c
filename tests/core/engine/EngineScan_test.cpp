// A real capture scanned by the engine as the caller builds it: the SI report coordinator and the
// SI tree report receive the tables, the SI tree document is written into the SI folder, and the
// compliance lists reach the caller's views.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "core/common/OutputFileCases.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ScanEventListener.h"
#include "orvane/TreeDoc.h"
#include "orvane/Views.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"
#include "support/CaptureNames.h"

namespace orv {
namespace {

// Counts what the engine writes into the caller's tree; the document is freed by its release.
struct TreeRecord {
    std::mutex lock;
    std::vector<std::string> documents;
    int startElements = 0;
    int endElements = 0;
    int released = 0;
    std::vector<std::string> topElements;  // children of the root
};

class RecordingTreeDoc final : public TreeDoc {
public:
    explicit RecordingTreeDoc(TreeRecord& record) : record_(record) {}
    bool startElement(int32_t, uint32_t, const char* tagName) override
    {
        std::lock_guard<std::mutex> guard(record_.lock);
        ++record_.startElements;
        if (depth_ == 1)
            record_.topElements.emplace_back(tagName);
        ++depth_;
        return true;
    }
    bool writeComment(const char*) override { return true; }
    bool writeAttribute(const char*, const char*) override { return true; }
    bool writeNumericAttribute(const char*, int32_t) override { return true; }
    bool writeFormattedElement(const char*, const char*, ...) override { return true; }
    bool writeStringUtf8Element(const char*, const char*, uint16_t) override { return true; }
    bool writeHex(const char*, const uint8_t*, int32_t, int32_t) override { return true; }
    bool writeHexDump(const char*, const uint8_t*, int32_t, int32_t) override { return true; }
    bool endElement() override
    {
        std::lock_guard<std::mutex> guard(record_.lock);
        ++record_.endElements;
        --depth_;
        return true;
    }
    void release() override
    {
        {
            std::lock_guard<std::mutex> guard(record_.lock);
            ++record_.released;
        }
        delete this;
    }

private:
    TreeRecord& record_;
    int depth_ = 0;
};

class RecordingTreeView final : public SITreeView {
public:
    TreeDoc* createDocument(const char* name) override
    {
        {
            std::lock_guard<std::mutex> guard(record.lock);
            record.documents.emplace_back(name != nullptr ? name : "");
        }
        return new RecordingTreeDoc(record);
    }
    int32_t release() override { return 0; }
    TreeRecord record;
};

class RecordingItem final : public SIListViewItem {
public:
    void add(const char* text) override { cells.emplace_back(text != nullptr ? text : ""); }
    void addUtf8(const char* data, uint32_t numBytes) override { cells.emplace_back(data, numBytes); }
    void set_priority(uint8_t value) override { priority = value; }
    void set_icon(int32_t) override {}
    void setUniqueKey(uint32_t) override {}
    void item_release() override {}
    std::vector<std::string> cells;
    uint8_t priority = 0;
};

// Keeps every item it hands out (added or not) and the rows added, under one lock, as rows come
// from several engine threads.
class RecordingListView final : public SIListView {
public:
    int32_t addColumn(const char* name) override
    {
        std::lock_guard<std::mutex> guard(lock);
        columns.emplace_back(name);
        return 0;
    }
    void clear() override
    {
        std::lock_guard<std::mutex> guard(lock);
        rows.clear();
    }
    SIListViewItem* newItem(const char*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        items.push_back(std::make_unique<RecordingItem>());
        return items.back().get();
    }
    int32_t add(SIListViewItem* item) override
    {
        std::lock_guard<std::mutex> guard(lock);
        rows.push_back(static_cast<RecordingItem*>(item));
        return 0;
    }
    int32_t addTo(SIListViewItem* item, int32_t) override { return add(item); }
    void save() override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++saves;
    }
    std::mutex lock;
    std::vector<std::string> columns;
    std::vector<std::unique_ptr<RecordingItem>> items;
    std::vector<RecordingItem*> rows;
    int saves = 0;
};

class NoHistogramView final : public SIHistogramView {
public:
    SIHistogramChart* createHistogramChart(const char*, uint32_t) override { return nullptr; }
    int32_t release() override { return 0; }
};

class RecordingViewManager final : public SIViewManager {
public:
    SITreeView* getTreeView(const char*) override { return &tree; }
    SIListView* getListView(const char* viewName) override
    {
        auto& view = lists[viewName];
        if (!view)
            view = std::make_unique<RecordingListView>();
        return view.get();
    }
    SIHistogramView* getHistogramView(const char*) override { return &histogram; }
    RecordingTreeView tree;
    std::map<std::string, std::unique_ptr<RecordingListView>> lists;
    NoHistogramView histogram;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EngineScan, ARealCaptureReachesTheCoordinatorAndTheSITreeDocument)
{
    const std::string capture = test::capturePath("test-108.ts");
    if (!std::filesystem::exists(capture))
        GTEST_SKIP() << "no capture at " << capture;
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string siFolder = folder.path() + "/si";
    std::filesystem::create_directories(siFolder);

    RecordingViewManager views;
    EngineOptions options;
    options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    Engine built(&views, options);
    Orvane& engine = built;
    ASSERT_TRUE(built.hasCoordinator());
    ASSERT_TRUE(built.hasSITreeReport());
    ASSERT_EQ(built.scanItemCount(), 2);
    EXPECT_NE(built.scanItem(0), nullptr);
    EXPECT_NE(built.scanItem(1), nullptr);
    EXPECT_NE(built.scanItem(0), built.scanItem(1));

    ASSERT_EQ(engine.setSIFolder(siFolder.c_str()), 0);
    ASSERT_EQ(engine.setReportFolder(folder.path().c_str()), 0);
    ASSERT_EQ(engine.setHtmlFolder(folder.path().c_str()), 0);
    ASSERT_EQ(engine.setDemultiplexedFolder(folder.path().c_str()), 0);
    ASSERT_EQ(engine.addInputFile(capture.c_str()), 0);
    ScanEventListener events;
    EXPECT_EQ(engine.doScan(&events), 1);

    // The engine's own document, complete and well formed.
    const std::string document = siFolder + "/test-108.ts.xml";
    ASSERT_TRUE(std::filesystem::exists(document));
    const std::string text = readFile(document);
    EXPECT_NE(text.find("<SI"), std::string::npos);
    EXPECT_NE(text.find("<PAT"), std::string::npos);
    EXPECT_NE(text.find("</SI>"), std::string::npos);
    if (std::filesystem::exists("/usr/bin/xmllint")) {
        const std::string command = "/usr/bin/xmllint --noout '" + document + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << document << " is not well formed";
    }

    // The caller's tree got the same input, element by element, and every document was closed.
    {
        TreeRecord& tree = views.tree.record;
        std::lock_guard<std::mutex> guard(tree.lock);
        ASSERT_EQ(tree.documents.size(), 1u);
        EXPECT_NE(tree.documents[0].find("test-108.ts"), std::string::npos);
        EXPECT_GT(tree.startElements, 1);
        EXPECT_EQ(tree.startElements, tree.endElements);
        EXPECT_EQ(tree.released, 1);
        EXPECT_NE(std::find(tree.topElements.begin(), tree.topElements.end(), "PAT"), tree.topElements.end());
    }

    // The coordinator's log owns the compliance lists: both have their columns, at least one row
    // (a placeholder when nothing was found) and were saved at the end of the scan.
    for (const char* name : {"VIOLATIONS", "DYNAMICCHANGES"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(views.lists.count(name), 1u);
        RecordingListView& list = *views.lists[name];
        std::lock_guard<std::mutex> guard(list.lock);
        EXPECT_EQ(list.columns, (std::vector<std::string>{"Rule", "Description"}));
        EXPECT_FALSE(list.rows.empty());
        for (const RecordingItem* row : list.rows)
            EXPECT_EQ(row->cells.size(), 2u);
        EXPECT_GE(list.saves, 1);
    }

    // A second scan of the same input writes the document again, whole.
    std::filesystem::remove(document);
    EXPECT_EQ(engine.doScan(&events), 1);
    ASSERT_TRUE(std::filesystem::exists(document));
    EXPECT_NE(readFile(document).find("</SI>"), std::string::npos);
}

// An SI tree document that cannot be written (no SI folder, or a folder that fills up during the
// scan) does not stop the scan; the user is told which file is missing and why, on the console and
// in "VIOLATIONS", and no cut document is left looking finished.
TEST(EngineScan, AnSITreeDocumentThatCannotBeWrittenIsReportedAndNotLeftBehind)
{
    const std::string capture = test::capturePath("test-108.ts");
    if (!std::filesystem::exists(capture))
        GTEST_SKIP() << "no capture at " << capture;
    struct Case {
        const char* name;
        bool makeFolder;
        const char* reason;
    };
    const Case cases[] = {
        {"missing SI folder", false, "No such file or directory"},
        {"SI folder full during the scan", true, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string siFolder = folder.path() + "/si";
        if (c.makeFolder)
            std::filesystem::create_directories(siFolder);
        RecordingViewManager views;
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        Engine built(&views, options);
        Orvane& engine = built;
        engine.setSIFolder(siFolder.c_str());
        engine.setDemultiplexedFolder(folder.path().c_str());
        ASSERT_EQ(engine.addInputFile(capture.c_str()), 0);
        ScanEventListener events;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int32_t result = 0;
        {
            test::FileSizeLimit limit(c.makeFolder ? 2048 : RLIM_INFINITY);
            result = engine.doScan(&events);
        }
        const std::string console = ::testing::internal::GetCapturedStdout();
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 1);

        const std::string document = siFolder + "/test-108.ts.xml";
        const std::string line = "orvane: File not written: " + document + " (" + c.reason + ")\n";
        EXPECT_NE(console.find(line), std::string::npos) << console;
        EXPECT_EQ(errors.find("I/O error"), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(document));
        // Nor its temporary: nothing at all is left in the SI folder.
        if (std::filesystem::exists(siFolder)) {
            EXPECT_TRUE(std::filesystem::is_empty(siFolder));
        }

        RecordingListView& violations = *views.lists["VIOLATIONS"];
        std::lock_guard<std::mutex> guard(violations.lock);
        // One row for the document (with the file size limit the larger SI exports of the
        // demultiplexed folder fail as well, each with a row of its own).
        int rows = 0;
        for (const RecordingItem* row : violations.rows)
            if (row->cells.size() == 2 && row->cells[0] == "Output.FileNotWritten" &&
                row->cells[1].find(document) != std::string::npos) {
                ++rows;
                EXPECT_EQ(row->cells[1], "File not written: " + document + " (" + c.reason + ")");
            }
        EXPECT_EQ(rows, 1);
    }
}

// Rows of one rule in a list.
std::vector<std::string> rowsOf(RecordingListView& list, const std::string& rule)
{
    std::lock_guard<std::mutex> guard(list.lock);
    std::vector<std::string> out;
    for (const RecordingItem* row : list.rows)
        if (row->cells.size() == 2 && row->cells[0] == rule)
            out.push_back(row->cells[1]);
    return out;
}

// The engine as a caller builds it, over views that record what they are given, on an output drive
// with room to spare.
struct EngineOnRoomyDrive {
    static EngineOptions roomyDrive()
    {
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        return options;
    }
    RecordingViewManager views;
    Engine built{&views, roomyDrive()};
    Orvane& engine = built;
};

// A folder that exists and cannot be written: one made read-only, or, where that stops nothing
// (root passes over permissions), /sys, where no one can make a folder.
std::string unwritableFolder(const test::TempFolder& folder)
{
    const std::filesystem::path readOnly = folder.path() + "/read-only";
    std::filesystem::create_directories(readOnly);
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::filesystem::path probe = readOnly / "probe";
    if (!std::ofstream(probe))
        return readOnly.string();
    std::filesystem::remove(probe);
    return "/sys";
}

// A demultiplexed folder that cannot be made: each file below it is reported with the reason the
// folder is missing, the one the system gave when it was to be made, not "No such file or
// directory".
TEST(EngineScan, AFileBelowAFolderThatCannotBeMadeIsReportedWithTheFoldersReason)
{
    test::TempFolder folder;
    test::TsBuilder ts;
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, test::pat(1, {{1, 0x0100}}));
        ts.section(0x0100, test::pmt(1, 0x0101, {}, {{0x02, 0x0101}}));
    }
    const std::string input = folder.path() + "/small.ts";
    ts.writeFile(input);
    const std::string parent = unwritableFolder(folder);
    // Unique below /sys too, where nothing is ever made.
    const std::string demultiplexed = parent + "/" + std::filesystem::path(folder.path()).filename().string();
    const std::string siFolder = folder.path() + "/si";
    std::filesystem::create_directories(siFolder);

    EngineOnRoomyDrive scan;
    Orvane& engine = scan.engine;
    engine.setSIFolder(siFolder.c_str());
    engine.setDemultiplexedFolder(demultiplexed.c_str());
    ASSERT_EQ(engine.addInputFile(input.c_str()), 0);
    ScanEventListener events;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(engine.doScan(&events), 1);
    const std::string console = ::testing::internal::GetCapturedStdout();
    std::filesystem::permissions(folder.path() + "/read-only", std::filesystem::perms::owner_all);

    const std::vector<std::string> rows = rowsOf(*scan.views.lists["VIOLATIONS"], "Output.FileNotWritten");
    ASSERT_FALSE(rows.empty()) << console;
    const std::string pids = demultiplexed + "/small.ts/Pids.txt";
    EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                           [&](const std::string& row) { return row.rfind("File not written: " + pids + " (folder ", 0) == 0; }),
              rows.end())
        << rows.front();
    for (const std::string& row : rows) {
        EXPECT_NE(row.find(" (folder " + demultiplexed + " not made: "), std::string::npos) << row;
        EXPECT_EQ(row.find("No such file or directory"), std::string::npos) << row;
    }
    EXPECT_TRUE(std::filesystem::exists(siFolder + "/small.ts.xml"));
}

// A PAT of 2,000 programs on PIDs of their own, far more PMT PIDs than the demultiplexer has
// filter ids: the PMT PIDs take none. When the PMTs are there, every one is collected and no
// program is reported missing. When none is sent, every program is missing by the stream's fault:
// every PMT PID was looked at all through the input.
TEST(EngineScan, PmtsBeyondTheFilterIdsAreCollectedAndNeverBlamedOnTheStream)
{
    constexpr uint16_t kPrograms = 2000;
    std::vector<test::PatEntry> entries;
    for (uint16_t program = 1; program <= kPrograms; ++program)
        entries.push_back({program, uint16_t(0x100 + program)});
    const std::vector<test::Bytes> patSubTable = test::patSections(0x0456, entries);
    auto stream = [&](bool withPmts) {
        test::TsBuilder ts;
        for (int pass = 0; pass < 3; ++pass) {
            ts.sections(0x0000, patSubTable);
            for (uint16_t program = 1; withPmts && program <= kPrograms; ++program)
                ts.section(uint16_t(0x100 + program), test::pmt(program, 0x1FFF, {}, {{0x02, 0x1FF0}}));
        }
        return ts;
    };
    for (const bool withPmts : {true, false}) {
        SCOPED_TRACE(withPmts ? "PMTs sent" : "no PMT sent");
        test::TempFolder folder;
        const std::string capture = stream(withPmts).writeFile(folder.path() + "/programs.ts");
        RecordingViewManager views;
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        Engine built(&views, options);
        Orvane& engine = built;
        engine.setSIFolder(folder.path().c_str());
        ASSERT_EQ(engine.addInputFile(capture.c_str()), 0);
        ScanEventListener events;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(engine.doScan(&events), 1);
        ::testing::internal::GetCapturedStdout();

        RecordingListView& violations = *views.lists["VIOLATIONS"];
        const std::vector<std::string> missing = rowsOf(violations, "PAT.ProgramMissing");
        if (withPmts) {
            EXPECT_TRUE(missing.empty()) << missing.size() << " reported missing, first: " << missing.front();
        } else {
            EXPECT_EQ(missing.size(), kPrograms);
        }
    }
}

// A program killed while it saved left temporaries in the save folder (the SI tree document, an
// audio track being written). The next scan of that input into the folder removes them, and
// nothing else: not those another input's scan left, nor a user's file of a name near their form.
// While another process's scan holds the input's folder (its files in the making may be among
// them), they stay too.
TEST(EngineScan, TheNextScanIntoTheFolderRemovesTheTemporariesAKilledProgramLeft)
{
    test::TsBuilder ts;
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, test::pat(1, {{1, 0x0100}}));
        ts.section(0x0100, test::pmt(1, 0x0101, {}, {{0x02, 0x0101}}));
    }
    const std::vector<std::string> left = {"si/small.ts.xml~Mgemkg.part",
                                           "demultiplexed/small.ts/AUDIO/pid0x2b9/audiotrack.mpa~MhT0rv.part"};
    const std::vector<std::string> kept = {"si/notes~Mgemk.part", "demultiplexed/small.ts/video.part",
                                           "si/old.ts.xml~Mgemkg.part",
                                           "demultiplexed/old.ts/AUDIO/pid0x2b9/audiotrack.mpa~MhT0rv.part"};
    for (const bool heldByAnotherScan : {false, true}) {
        SCOPED_TRACE(heldByAnotherScan ? "held by another scan" : "no other scan");
        test::TempFolder folder;
        const std::string input = ts.writeFile(folder.path() + "/small.ts");
        for (const std::string& name : left)
            folder.file(name, 100);
        for (const std::string& name : kept)
            folder.file(name, 100);
        // Another process's scan of the same input, as the engine holds the input's folder.
        const int other =
            ::open((folder.path() + "/demultiplexed/small.ts").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        if (heldByAnotherScan) {
            ASSERT_EQ(::flock(other, LOCK_SH), 0);
        }

        EngineOnRoomyDrive scan;
        Orvane& engine = scan.engine;
        engine.setSIFolder((folder.path() + "/si").c_str());
        engine.setDemultiplexedFolder((folder.path() + "/demultiplexed").c_str());
        ASSERT_EQ(engine.addInputFile(input.c_str()), 0);
        ScanEventListener events;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(engine.doScan(&events), 1);
        ::testing::internal::GetCapturedStdout();
        ::close(other);

        EXPECT_FALSE(std::filesystem::exists(folder.path() + "/" + left[0]));  // the SI folder is no one else's
        EXPECT_EQ(std::filesystem::exists(folder.path() + "/" + left[1]), heldByAnotherScan);
        for (const std::string& name : kept)
            EXPECT_TRUE(std::filesystem::exists(folder.path() + "/" + name)) << name;
        EXPECT_TRUE(std::filesystem::exists(folder.path() + "/si/small.ts.xml"));
        EXPECT_TRUE(std::filesystem::exists(folder.path() + "/demultiplexed/small.ts/Pids.txt"));
    }
}

}  // namespace
}  // namespace orv
