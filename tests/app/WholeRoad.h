#pragma once

// The whole road of a scan as the caller drives it, for the tests that hold the engine to what a
// broadcast engineer relies on: one engine with every analysis switched on, recording views of
// every result list and of the PCR histogram, writing its files into a temporary folder; and the
// readings of what one scan left behind (every output file, every list's rows) with the checks
// made on them (well-formed XML, valid UTF-8).

#include <libxml/parser.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/endtoend/ScanTiming.h"
#include "core/engine/TempFolder.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanEventListener.h"
#include "engine/core/scan/FileSource.h"
#include "engine/core/scan/InputFileList.h"
#include "engine/handlers/carousel/CarouselScanShare.h"
#include "model/RecordingViews.h"
#include "reports/OutlineTreeDoc.h"
#include "support/CaptureNames.h"
#include "support/EverySwitch.h"
#include "support/ListAgreement.h"

namespace orv::test {

// Every file below a folder by its path relative to it, with its bytes.
using FolderBytes = std::map<std::string, std::string>;

inline FolderBytes readFolder(const std::string& folder)
{
    FolderBytes files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_symlink() || !it->is_regular_file())  // an input linked into the folder is no output
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        files[std::filesystem::relative(it->path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Every empty folder below a folder, by its path relative to it: what a handler made and never
// wrote into.
inline std::vector<std::string> emptyFoldersBelow(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> empty;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory() && fs::is_empty(it->path()))
            empty.push_back(fs::relative(it->path(), folder).string());
    return empty;
}

// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF, no cut sequence.
inline bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
        const uint8_t lead = byte(i);
        size_t length = 0;
        uint32_t min = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

namespace detail {
inline void quietXmlErrors(void*, const char*, ...) {}
}  // namespace detail

// True when a strict parser (no recovery, no network, no entity expansion) accepts the bytes.
inline bool isWellFormedXml(const std::string& bytes)
{
    xmlSetGenericErrorFunc(nullptr, detail::quietXmlErrors);
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "output.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (doc == nullptr)
        return false;
    xmlFreeDoc(doc);
    return true;
}

// What one list showed after a scan, each row as one line: its cells, then priority, icon and key.
using ListLines = std::map<std::string, std::vector<std::string>>;

inline std::string rowLine(const RecordedRow& row)
{
    std::string line;
    for (const std::string& cell : row.cells)
        line += cell + "|";
    return line + " p" + std::to_string(row.priority) + " i" + std::to_string(row.icon) + " k" +
           std::to_string(row.key);
}

// The rows that contain the text, in their order.
inline std::vector<std::string> rowsWith(const std::vector<std::string>& rows, const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& row : rows)
        if (row.find(text) != std::string::npos)
            found.push_back(row);
    return found;
}

inline std::vector<std::string> everyListName()
{
    return std::vector<std::string>(std::begin(ListViewSet::kListNames), std::end(ListViewSet::kListNames));
}

// The desktop's SI tree as the engine writes it: each document as an outline of every call, in
// the order the documents were made.
class OutlineTreeView final : public SITreeView {
public:
    TreeDoc* createDocument(const char* name) override
    {
        std::lock_guard lock(mutex_);
        documents_.emplace_back(name != nullptr ? name : "", std::make_unique<testing::OutlineTreeDoc>());
        documents_.back().second->onStart = onStart;
        return documents_.back().second.get();
    }
    int32_t release() override { return 0; }

    // "<name>" and the outline of each document, with whether it was released.
    std::vector<std::string> calls()
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [name, doc] : documents_)
            out.push_back(name + (doc->released ? " (released)\n" : "\n") + doc->outline);
        return out;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        documents_.clear();
    }
    // Given to every document made from now on (see OutlineTreeDoc::onStart).
    std::function<void(const std::string&)> onStart;

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::unique_ptr<testing::OutlineTreeDoc>>> documents_;
};

// The recording lists and histogram, and the outline tree.
class RoadViews final : public SIViewManager {
public:
    explicit RoadViews(std::vector<std::string> lists) : recorded(std::move(lists), true) {}
    SITreeView* getTreeView(const char*) override { return &tree; }
    SIListView* getListView(const char* name) override { return recorded.getListView(name); }
    SIHistogramView* getHistogramView(const char* name) override { return recorded.getHistogramView(name); }

    RecordingViewManager recorded;
    OutlineTreeView tree;
};

// An engine with every switch on over recording views, writing into a temporary folder ("si" and
// "demultiplexed" below it). It may scan one input after another; each scan starts from an empty
// output folder and empty views.
class WholeRoad {
public:
    // options: an engine built for tests (its free space is always plenty). carousels: what the
    // scan's carousels share (smaller budgets, or ones whose use a test reads afterwards); the
    // engine's own when null. saveFolder: a folder of the test's to write into in place of a
    // temporary folder of its own; the scans then empty nothing there (other scans may be writing
    // in it).
    explicit WholeRoad(std::optional<uint16_t> program = {}, EngineOptions options = {},
                       std::shared_ptr<CarouselScanShare> carousels = nullptr, std::string saveFolder = {})
        : saveFolder_(saveFolder.empty() ? folder_.path() : std::move(saveFolder)), program_(program)
    {
        std::filesystem::create_directories(siFolder());
        std::filesystem::create_directories(demuxFolder());
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        if (carousels)
            options.carousels = std::move(carousels);
        engine_.emplace(&views_, options);
        engine_->setSIFolder(siFolder().c_str());
        engine_->setReportFolder(saveFolder_.c_str());
        engine_->setDemultiplexedFolder(demuxFolder().c_str());
    }
    ~WholeRoad()
    {
        // The receiver profile's EIT-schedule switch belongs to the process.
        engine_->disableTable("EITSCH");
    }
    WholeRoad(const WholeRoad&) = delete;
    WholeRoad& operator=(const WholeRoad&) = delete;

    // doScan's result; -1 when the engine refused the input. events: where the scan's events go
    // (a listener of the road's own when null).
    int scan(const std::string& path, OrvaneScanEventListener* events = nullptr)
    {
        clearOutputs();
        FastScanTiming fast;
        switchEverythingOn(*engine_, program_);
        if (afterSwitches)
            afterSwitches(*engine_);
        engine_->resetSearch();
        if (engine_->addInputFile(path.c_str()) != 0)
            return -1;
        ScanEventListener ownEvents;
        const int result = engine_->doScan(events != nullptr ? events : &ownEvents);
        // Whatever else a test asserts, the lists of every scan agree with each other in what holds
        // whole or stopped (a test that stops a scan checks the stopped words itself).
        EXPECT_EQ(listDisagreements(listCells(), ScanEnd::Whole), std::vector<std::string>{}) << path;
        return result;
    }

    // Called before each scan once every switch is on (a test switches one off again).
    std::function<void(Engine&)> afterSwitches;

    // Every file the last scan wrote, by its path below the output folder.
    FolderBytes outputs() const { return readFolder(saveFolder_); }
    // Every list's rows after the last scan, as lines.
    ListLines lists()
    {
        ListLines lines;
        for (const auto& [name, view] : views_.recorded.lists)
            for (const RecordedRow& row : view->rows)
                lines[name].push_back(rowLine(row));
        return lines;
    }
    // The lists that hold rows after the last scan, each row as one line.
    ListLines listsWithRows()
    {
        ListLines rows;
        for (const auto& [name, lines] : lists())
            if (!lines.empty())
                rows[name] = lines;
        return rows;
    }
    // Every list's rows after the last scan, each as its cells (what listDisagreements reads).
    ListCells listCells()
    {
        ListCells lists;
        for (const auto& [name, view] : views_.recorded.lists)
            for (const RecordedRow& row : view->rows)
                lists[name].push_back(row.cells);
        return lists;
    }
    // Every cell of every list after the last scan, by list.
    std::vector<std::pair<std::string, std::string>> cells()
    {
        std::vector<std::pair<std::string, std::string>> all;
        for (const auto& [name, view] : views_.recorded.lists)
            for (const RecordedRow& row : view->rows)
                for (const std::string& cell : row.cells)
                    all.emplace_back(name, cell);
        return all;
    }
    // Every call the PCR histogram and its charts received in the last scan.
    std::vector<std::string> histogramCalls()
    {
        std::vector<std::string> calls = views_.recorded.histogram.calls;
        for (const auto& chart : views_.recorded.histogram.charts)
            calls.insert(calls.end(), chart->calls.begin(), chart->calls.end());
        return calls;
    }
    // The desktop program's tree, as the engine writes it.
    OutlineTreeView& treeView() { return views_.tree; }
    // The recording view of a list (null for a name the engine does not know).
    RecordingListView* listView(const std::string& name) { return views_.recorded.list(name); }
    // Every call the SI tree's documents received in the last scan, one outline per document.
    std::vector<std::string> treeCalls() { return views_.tree.calls(); }
    // Where the engine reads its input from.
    FileSource* fileSource() { return engine_->inputFileList()->fileSource(); }

    Engine& engine() { return *engine_; }
    const std::string& folder() const { return saveFolder_; }
    std::string siFolder() const { return saveFolder_ + "/si"; }
    std::string demuxFolder() const { return saveFolder_ + "/demultiplexed"; }

private:
    void clearOutputs()
    {
        std::error_code ignored;
        if (saveFolder_ == folder_.path()) {
            for (const auto& entry : std::filesystem::directory_iterator(siFolder(), ignored))
                std::filesystem::remove_all(entry.path(), ignored);
            for (const auto& entry : std::filesystem::directory_iterator(demuxFolder(), ignored))
                std::filesystem::remove_all(entry.path(), ignored);
        }
        for (auto& [name, view] : views_.recorded.lists)
            view->rows.clear();
        views_.recorded.histogram.calls.clear();
        views_.recorded.histogram.charts.clear();
        views_.tree.clear();
    }

    TempFolder folder_;
    std::string saveFolder_;
    RoadViews views_{everyListName()};
    std::optional<uint16_t> program_;
    std::optional<Engine> engine_;
};

// The lists of a scan stopped before it began, stopped before it could tell what its input is:
// one row, and no other list holds any. read: the bytes the row says were read ("300 bytes",
// "1.0 MB"), none when the reader had read nothing.
inline ListLines stoppedBeforeItBeganLists(const std::string& read = {})
{
    const std::string row = read.empty() ? "Scan stopped before it began: nothing was read and nothing written"
                                         : "No transport stream found in the " + read +
                                               " read before the scan was stopped: nothing written";
    return {{"VIOLATIONS", {"Scan.StoppedBeforeStart|" + row + "| p0 i0 k0"}}};
}

// One scan of the input stopped as the input starts (as the SI tree's root is written), after the
// scan holds its folders and before the reader reads a byte: whether doScan returned 1 and the
// Stop was taken.
inline bool scanStoppedAsItStarts(WholeRoad& road, const std::string& input)
{
    bool stopped = false;
    road.treeView().onStart = [&](const std::string& tag) {
        if (tag == "SI" && !stopped)
            stopped = road.engine().abort() == 0;
    };
    const int result = road.scan(input);
    road.treeView().onStart = nullptr;
    return result == 1 && stopped;
}

}  // namespace orv::test
