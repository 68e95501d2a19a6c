#pragma once

// A whole engine, built as the caller builds it, scanning files into a temporary output folder:
// for the tests of the stream handlers and of what they write. Waits are shortened as for the
// end-to-end tests; the hand-offs that decide what is delivered keep their length.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/endtoend/ScanTiming.h"
#include "core/engine/FakeViews.h"
#include "core/engine/TempFolder.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ScanEventListener.h"

namespace orv::test {

// Views that keep the rows of every list (cells as text), for reading after a scan.
class RowKeepingViews final : public SIViewManager {
public:
    class Item final : public SIListViewItem {
    public:
        void add(const char* text) override { cells.emplace_back(text != nullptr ? text : ""); }
        void addUtf8(const char* data, uint32_t numBytes) override
        {
            cells.emplace_back(data != nullptr ? std::string(data, numBytes > 0 ? numBytes - 1 : 0) : "");
        }
        void set_priority(uint8_t value) override { priority = value; }
        void set_icon(int32_t) override {}
        void setUniqueKey(uint32_t value) override { key = value; }
        void item_release() override {}
        std::vector<std::string> cells;
        uint8_t priority = 0;
        uint32_t key = 0;
    };
    class List final : public SIListView {
    public:
        int32_t addColumn(const char*) override { return 0; }
        void clear() override
        {
            std::lock_guard lock(mutex);
            rows.clear();
        }
        SIListViewItem* newItem(const char*) override
        {
            std::lock_guard lock(mutex);
            items.push_back(std::make_unique<Item>());
            return items.back().get();
        }
        int32_t add(SIListViewItem* item) override
        {
            std::lock_guard lock(mutex);
            rows.push_back(static_cast<Item*>(item));
            return 0;
        }
        int32_t addTo(SIListViewItem* item, int32_t) override { return add(item); }
        void save() override {}
        std::mutex mutex;
        std::vector<std::unique_ptr<Item>> items;
        std::vector<Item*> rows;
    };

    SITreeView* getTreeView(const char*) override { return &tree_; }
    SIListView* getListView(const char* name) override
    {
        auto& list = lists_[name];
        if (!list)
            list = std::make_unique<List>();
        return list.get();
    }
    SIHistogramView* getHistogramView(const char*) override { return &histogram_; }

    // The keys of the histogram charts the engine asked for, in order (none is drawn).
    std::vector<uint32_t> histogramKeys()
    {
        std::lock_guard lock(histogram_.mutex);
        return histogram_.keys;
    }

    // The rows of a list, each as its cells.
    std::vector<std::vector<std::string>> rows(const std::string& name)
    {
        return eachRow(name, [](const Item& row) { return row.cells; });
    }

    // The key of each row of a list, in order.
    std::vector<uint32_t> rowKeys(const std::string& name)
    {
        return eachRow(name, [](const Item& row) { return row.key; });
    }

    // The rows of a list, each as "cell|cell|...| p<priority>" (p1: a red row).
    std::vector<std::string> rowTexts(const std::string& name)
    {
        return eachRow(name, [](const Item& row) {
            std::string text;
            for (const std::string& cell : row.cells)
                text += cell + "|";
            return text + " p" + std::to_string(row.priority);
        });
    }

private:
    // What `take` reads of each row of a list, in order.
    template <class Take>
    auto eachRow(const std::string& name, Take take) -> std::vector<decltype(take(std::declval<const Item&>()))>
    {
        std::vector<decltype(take(std::declval<const Item&>()))> out;
        auto it = lists_.find(name);
        if (it == lists_.end())
            return out;
        std::lock_guard lock(it->second->mutex);
        for (const Item* row : it->second->rows)
            out.push_back(take(*row));
        return out;
    }

    class Histograms final : public SIHistogramView {
    public:
        SIHistogramChart* createHistogramChart(const char*, uint32_t key) override
        {
            std::lock_guard lock(mutex);
            keys.push_back(key);
            return nullptr;
        }
        int32_t release() override { return 0; }
        std::mutex mutex;
        std::vector<uint32_t> keys;
    };

    FakeTreeView tree_;
    Histograms histogram_;
    std::map<std::string, std::unique_ptr<List>> lists_;
};

class ScanFolder {
public:
    // settings: switches set on the engine before each scan.
    explicit ScanFolder(std::function<void(Engine&)> settings = {}, EngineOptions options = {})
        : settings_(std::move(settings))
    {
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        std::filesystem::create_directories(demux());
        std::filesystem::create_directories(folder_.path() + "/si");
        std::filesystem::create_directories(folder_.path() + "/in");
        engine_ = std::make_unique<Engine>(&views_, options);
        engine_->setSIFolder((folder_.path() + "/si").c_str());
        engine_->setReportFolder(folder_.path().c_str());
        engine_->setDemultiplexedFolder(demux().c_str());
    }

    // doScan's result for one input.
    int scan(const std::string& path)
    {
        FastScanTiming fast;
        if (settings_)
            settings_(*engine_);
        engine_->resetSearch();
        if (engine_->addInputFile(path.c_str()) != 0)
            return -1;
        ScanEventListener events;
        return engine_->doScan(&events);
    }

    Engine& engine() { return *engine_; }
    RowKeepingViews& views() { return views_; }
    // Where inputs are written: a folder of their own beside the output.
    std::string input(const std::string& name) const { return folder_.path() + "/in/" + name; }
    std::string demux() const { return folder_.path() + "/demultiplexed"; }
    // The demultiplexed folder of an input.
    std::string streamFolder(const std::string& name) const { return demux() + "/" + name; }

private:
    TempFolder folder_;
    RowKeepingViews views_;
    std::function<void(Engine&)> settings_;
    std::unique_ptr<Engine> engine_;
};

// Every regular file below a folder, as paths relative to it.
inline std::set<std::string> filesBelow(const std::string& folder)
{
    std::set<std::string> files;
    std::error_code error;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

// The names directly in a folder (files and folders).
inline std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace orv::test
