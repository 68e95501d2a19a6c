/*
 * Stands in for the caller's views so that a test can see which ones the engine asks for and in
 * what order. The view manager logs a request before it decides the answer, so a refused name is
 * still in the log. List views are made on first request and kept by name, while tree names share
 * one object and histogram names another. The views hold no content: requests for items, charts
 * and documents get null.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvane/Views.h"

namespace orv::test {

class FakeListView final : public SIListView {
public:
    int32_t addColumn(const char*) override { return 0; }
    void clear() override {}
    SIListViewItem* newItem(const char*) override { return nullptr; }
    int32_t add(SIListViewItem*) override { return 0; }
    int32_t addTo(SIListViewItem*, int32_t) override { return -1; }
    void save() override {}
};

class FakeHistogramView final : public SIHistogramView {
public:
    SIHistogramChart* createHistogramChart(const char*, uint32_t) override { return nullptr; }
    int32_t release() override { return 0; }
};

class FakeTreeView final : public SITreeView {
public:
    TreeDoc* createDocument(const char*) override { return nullptr; }
    int32_t release() override { return 0; }
};

// Records every question the engine asks, in order ("list:NAME", "histogram:NAME",
// "tree:NAME"), and answers with its own view for each name it knows.
class RecordingViewManager final : public SIViewManager {
public:
    // Knows every name it is asked for unless given the names it knows.
    RecordingViewManager() = default;
    explicit RecordingViewManager(std::set<std::string> known) : known_(std::move(known)), restricted_(true) {}

    SITreeView* getTreeView(const char* viewName) override
    {
        calls.push_back(std::string("tree:") + viewName);
        return knows(viewName) ? &tree : nullptr;
    }
    SIListView* getListView(const char* viewName) override
    {
        calls.push_back(std::string("list:") + viewName);
        if (!knows(viewName))
            return nullptr;
        // Reached only for a known name, so lists holds just the names answered with a view.
        // Asking twice gives the same pointer, and it stays good as the map grows because the view
        // lives on the heap.
        auto& view = lists[viewName];
        if (!view)
            view = std::make_unique<FakeListView>();
        return view.get();
    }
    SIHistogramView* getHistogramView(const char* viewName) override
    {
        calls.push_back(std::string("histogram:") + viewName);
        return knows(viewName) ? &histogram : nullptr;
    }

    std::vector<std::string> calls;
    std::map<std::string, std::unique_ptr<FakeListView>> lists;
    FakeHistogramView histogram;
    FakeTreeView tree;

private:
    bool knows(const char* name) const { return !restricted_ || known_.count(name) != 0; }

    std::set<std::string> known_;
    // Kept apart from known_ so that an explicitly empty set means no name is known, not every
    // name.
    bool restricted_ = false;
};

} // namespace orv::test
