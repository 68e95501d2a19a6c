/*
 * Looks up each list by one index into names and slots, so enum and name table must stay aligned.
 */
#include "engine/core/engine/ListViewSet.h"

namespace orv {

ListViewSet::ListViewSet(SIViewManager* viewManager)
{
    if (viewManager == nullptr)
        return;
    for (std::size_t i = 0; i < ListCount; ++i) {
        lists_[i] = viewManager->getListView(kListNames[i]);
        if (i == Pcr)
            histogram_ = viewManager->getHistogramView(kHistogramName);
    }
}

} // namespace orv
