#pragma once

// Result views for the model and report tests: list views that keep every row (cells, priority,
// icon, key, and the calls in their order) and log every call they receive, and a histogram view
// that logs every call to its charts, so a test can read back exactly what the engine wrote. The
// list views are safe to fill from several threads.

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
    int icon = 0;
    uint32_t key = 0;
    // Every call in its order: "add", "addUtf8 <byte count>", "priority <n>", "icon <n>", "key <n>".
    std::vector<std::string> calls;
};

class RecordingRow final : public SIListViewItem {
public:
    void add(const char* text) override
    {
        row.cells.emplace_back(text ? text : "(null)");
        row.calls.emplace_back("add");
    }
    void addUtf8(const char* data, uint32_t numBytes) override
    {
        row.cells.emplace_back(data, numBytes > 0 ? numBytes - 1 : 0);
        row.calls.push_back("addUtf8 " + std::to_string(numBytes));
    }
    void set_priority(uint8_t priority) override
    {
        row.priority = priority;
        row.calls.push_back("priority " + std::to_string(priority));
    }
    void set_icon(int32_t icon) override
    {
        row.icon = icon;
        row.calls.push_back("icon " + std::to_string(icon));
    }
    void setUniqueKey(uint32_t key) override
    {
        row.key = key;
        row.calls.push_back("key " + std::to_string(key));
    }
    void item_release() override { row.calls.emplace_back("item_release"); }

    RecordedRow row;
};

class RecordingListView final : public SIListView {
public:
    int32_t addColumn(const char* columnName) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        columns.emplace_back(columnName);
        log(std::string("addColumn ") + columnName);
        return 0;
    }
    void clear() override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        rows.clear();
        ++clears;
        log("clear");
    }
    SIListViewItem* newItem(const char* name) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        log(std::string("newItem \"") + (name ? name : "(null)") + "\"");
        const size_t index = itemsAsked_++;
        if (refuseRows || (refuseRow && refuseRow(index)))
            return nullptr;
        pending_.push_back(std::make_unique<RecordingRow>());
        return pending_.back().get();
    }
    int32_t add(SIListViewItem* item) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            rows.push_back(static_cast<RecordingRow*>(item)->row);
            log("add");
        }
        if (onAdd)
            onAdd(static_cast<RecordingRow*>(item)->row);
        return 0;
    }
    int32_t addTo(SIListViewItem*, int32_t) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        log("addTo");
        return -1;
    }
    void save() override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++saves;
        log("save");
    }

    std::vector<std::string> columns;
    std::vector<RecordedRow> rows;
    // Every call to the view in its order: "addColumn <name>", "clear", "newItem \"<name>\"",
    // "add", "addTo", "save".
    std::vector<std::string> calls;
    int clears = 0;
    int saves = 0;
    bool refuseRows = false;
    // Refuses the items for which it answers true, given how many items were asked for before.
    std::function<bool(size_t itemIndex)> refuseRow;
    // Called after each row is appended (tests watch what else holds at that moment).
    std::function<void(const RecordedRow&)> onAdd;
    // Called with each entry of `calls` as it is logged (tests follow several views in one log).
    std::function<void(const std::string&)> onCall;

private:
    void log(std::string what)
    {
        if (onCall)
            onCall(what);
        calls.push_back(std::move(what));
    }

    std::mutex mutex_;
    size_t itemsAsked_ = 0;
    std::vector<std::unique_ptr<RecordingRow>> pending_;
};

// One histogram chart; logs every call ("title <t>", "legend <t>", "legendMin <v>", ...).
class RecordingChart final : public SIHistogramChart {
public:
    void clear() override { calls.emplace_back("clear"); }
    void setChartTitle(const char* title) override { calls.push_back(std::string("title ") + title); }
    void setLegendHorizontal(const char* text) override { calls.push_back(std::string("legend ") + text); }
    void setLegendMin(double value) override { calls.push_back("legendMin " + number(value)); }
    void setLegendMax(double value) override { calls.push_back("legendMax " + number(value)); }
    void setNumberIntervals(int32_t count) override { calls.push_back("intervals " + std::to_string(count)); }
    void setIntervalWidth(uint32_t width) override { calls.push_back("width " + std::to_string(width)); }
    void setRangeMin(double value) override { calls.push_back("rangeMin " + number(value)); }
    void setRangeMax(double value) override { calls.push_back("rangeMax " + number(value)); }
    void setYAxisMax(uint32_t value) override { calls.push_back("yMax " + std::to_string(value)); }
    void setBinFrequency(int32_t bin, uint32_t frequency) override
    {
        calls.push_back("bin " + std::to_string(bin) + " " + std::to_string(frequency));
    }
    void save() override { calls.emplace_back("save"); }

    std::vector<std::string> calls;

private:
    static std::string number(double value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }
};

// Makes RecordingCharts and keeps them; logs "create <title> <key>".
class RecordingHistogramView final : public SIHistogramView {
public:
    SIHistogramChart* createHistogramChart(const char* chartTitle, uint32_t uniqueKey) override
    {
        calls.push_back(std::string("create ") + chartTitle + " " + std::to_string(uniqueKey));
        if (refuseCharts)
            return nullptr;
        charts.push_back(std::make_unique<RecordingChart>());
        return charts.back().get();
    }
    int32_t release() override
    {
        calls.emplace_back("release");
        return 0;
    }

    std::vector<std::string> calls;
    std::vector<std::unique_ptr<RecordingChart>> charts;
    bool refuseCharts = false;
};

// Answers every list name it knows with a RecordingListView of its own, and "PCRHIST" with its
// histogram view when asked to.
class RecordingViewManager final : public SIViewManager {
public:
    explicit RecordingViewManager(std::vector<std::string> known = {"VIOLATIONS", "DYNAMICCHANGES"},
                                  bool withHistogram = false)
        : withHistogram_(withHistogram)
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
    SIHistogramView* getHistogramView(const char*) override { return withHistogram_ ? &histogram : nullptr; }

    RecordingListView* list(const std::string& name)
    {
        auto found = lists.find(name);
        return found == lists.end() ? nullptr : found->second.get();
    }

    std::map<std::string, std::unique_ptr<RecordingListView>> lists;
    RecordingHistogramView histogram;

private:
    bool withHistogram_;
};

}  // namespace orv::test
