#pragma once

#include <array>
#include <memory>
#include <span>

#include "desktop/views/ListSlots.h"
#include "orvane/Views.h"

namespace orv {

class GraphViewInterface;
class ListViewInterface;
class SIHistogramViewImpl;
class SIListViewImpl;
class SITreeViewImpl;
class TreeViewInterface;

// Hands the engine its views by name: the one tree view, the 34 list views (one
// per list slot) and the histogram view. Made before the engine, over the
// adapters; it and the adapters must live as long as the engine.
class SIViewManagerImpl final : public SIViewManager {
public:
    SIViewManagerImpl(TreeViewInterface& tree, GraphViewInterface& graph,
                      std::span<ListViewInterface* const, kListSlotCount> lists);
    ~SIViewManagerImpl() override;

    // The tree view, whatever the name.
    SITreeView* getTreeView(const char* viewName) override;
    // The list view of the first key (in matching order) that begins the name;
    // null for a null name or a name no key begins.
    SIListView* getListView(const char* viewName) override;
    // The histogram view for a name beginning with "PCRHIST"; null otherwise.
    SIHistogramView* getHistogramView(const char* viewName) override;

    // The list view of a slot (null for a slot without an adapter or out of range).
    SIListView* listViewOfSlot(int slot) const;

    // False when memory ran out while the views were made.
    bool complete() const { return complete_; }

private:
    bool complete_ = false;
    std::unique_ptr<SITreeViewImpl> tree_;
    std::array<std::unique_ptr<SIListViewImpl>, kListSlotCount> lists_;
    std::unique_ptr<SIHistogramViewImpl> histogram_;
};

// The view manager over the tree adapter, the graph adapter and the 34 list
// adapters in slot order (a null adapter leaves its slot without a view).
// Null when memory runs out.
std::unique_ptr<SIViewManagerImpl> newSIViewManager(TreeViewInterface& tree, GraphViewInterface& graph,
                                                    std::span<ListViewInterface* const, kListSlotCount> lists);

} // namespace orv
