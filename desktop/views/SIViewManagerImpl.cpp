/*
 * Builds the tree, histogram and list views over the caller's adapters and finds them again by the
 * name the engine asks for. The views are created once in the constructor and owned here, so the
 * returned pointers are borrowed and end with the manager.
 */
#include "desktop/views/SIViewManagerImpl.h"

#include <cstring>
#include <new>

#include "desktop/views/SIHistogramViewImpl.h"
#include "desktop/views/SIListViewImpl.h"
#include "desktop/views/SITreeViewImpl.h"

namespace orv {

namespace {

constexpr char kHistogramKey[] = "PCRHIST";

} // namespace

std::unique_ptr<SIViewManagerImpl> newSIViewManager(TreeViewInterface& tree, GraphViewInterface& graph,
                                                    std::span<ListViewInterface* const, kListSlotCount> lists)
{
    std::unique_ptr<SIViewManagerImpl> manager(new (std::nothrow) SIViewManagerImpl(tree, graph, lists));
    // A manager with a view missing is dropped here, together with the views it did get.
    if (!manager || !manager->complete()) {
        return nullptr;
    }
    return manager;
}

SIViewManagerImpl::SIViewManagerImpl(TreeViewInterface& tree, GraphViewInterface& graph,
                                     std::span<ListViewInterface* const, kListSlotCount> lists)
    : tree_(newSITreeView(tree)), histogram_(newSIHistogramView(graph))
{
    complete_ = tree_ && histogram_;
    for (std::size_t slot = 0; slot < lists.size(); ++slot) {
        // A null adapter leaves the slot empty without clearing complete_; a failed allocation
        // does clear it.
        if (lists[slot] != nullptr) {
            lists_[slot] = newFileBasedListView(*lists[slot]);
            complete_ = complete_ && lists_[slot];
        }
    }
}

SIViewManagerImpl::~SIViewManagerImpl() = default;

SITreeView* SIViewManagerImpl::getTreeView(const char* /*viewName*/)
{
    return tree_.get();
}

SIListView* SIViewManagerImpl::getListView(const char* viewName)
{
    const auto slot = listSlotForName(viewName);
    return slot ? listViewOfSlot(*slot) : nullptr;
}

SIHistogramView* SIViewManagerImpl::getHistogramView(const char* viewName)
{
    // sizeof minus 1 leaves out the NUL, so 7 characters are compared and a longer name such as
    // "PCRHIST2" matches too.
    if (viewName == nullptr || std::strncmp(viewName, kHistogramKey, sizeof kHistogramKey - 1) != 0) {
        return nullptr;
    }
    return histogram_.get();
}

SIListView* SIViewManagerImpl::listViewOfSlot(int slot) const
{
    if (slot < 0 || slot >= kListSlotCount) {
        return nullptr;
    }
    return lists_[static_cast<std::size_t>(slot)].get();
}

} // namespace orv
