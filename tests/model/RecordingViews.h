#pragma once

// Result views for the model tests: list views that keep every row (cells, priority) so a test
// can read back exactly what the engine listed, safe to fill from several threads.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvane/Views.h"

namespace orv::test {

struct RecordedRow {
    std::vector<std::string> cells;
    int priority = 0;
};

class RecordingRow final : public SIListViewItem {
public:
    void add(const char* text) override { row.cells.emplace_back(text ? text : "(null)"); }
    void addUtf8(const char* data, uint32_t numBytes) override
    {
        row.cells.emplace_back(data, numBytes > 0 ? numBytes - 1 : 0);
    }
    void set_priority(uint8_t priority) override { row.priority = priority; }
    void set_icon(int32_t) override {}
    void setUniqueKey(uint32_t) override {}
    void item_release() override {}

    RecordedRow row;
};

class RecordingListView final : public SIListView {
public:
    int32_t addColumn(const char* columnName) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        columns.emplace_back(columnName);
        return 0;
    }
    void clear() override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        rows.clear();
        ++clears;
    }
    SIListViewItem* newItem(const char*) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (refuseRows)
            return nullptr;
        pending_.push_back(std::make_unique<RecordingRow>());
        return pending_.back().get();
    }
    int32_t add(SIListViewItem* item) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            rows.push_back(static_cast<RecordingRow*>(item)->row);
        }
        if (onAdd)
            onAdd(static_cast<RecordingRow*>(item)->row);
        return 0;
    }
    int32_t addTo(SIListViewItem*, int32_t) override { return -1; }
    void save() override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++saves;
    }

    std::vector<std::string> columns;
    std::vector<RecordedRow> rows;
    int clears = 0;
    int saves = 0;
    bool refuseRows = false;
    // Called after each row is appended (tests watch what else holds at that moment).
    std::function<void(const RecordedRow&)> onAdd;

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<RecordingRow>> pending_;
};

// Answers every list name it knows with a RecordingListView of its own.
class RecordingViewManager final : public SIViewManager {
public:
    explicit RecordingViewManager(std::vector<std::string> known = {"VIOLATIONS", "DYNAMICCHANGES"})
    {
        for (const std::string& name : known)
            lists[name] = std::make_unique<RecordingListView>();
    }
    SITreeView* getTreeView(const char*) override { return nullptr; }
    SIListView* getListView(const char* viewName) override
    {
        auto found = lists.find(viewName);
        return found == lists.end() ? nullptr : found->second.get();
    }
    SIHistogramView* getHistogramView(const char*) override { return nullptr; }

    RecordingListView* list(const std::string& name)
    {
        auto found = lists.find(name);
        return found == lists.end() ? nullptr : found->second.get();
    }

    std::map<std::string, std::unique_ptr<RecordingListView>> lists;
};

}  // namespace orv::test
