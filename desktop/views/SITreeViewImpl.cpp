/*
 * Creates tree documents that all write to one tree interface; unlike a histogram chart, a
 * document is not kept here, and its own release() frees it.
 */
#include "desktop/views/SITreeViewImpl.h"

#include <new>

#include "desktop/views/TransportStreamDocImpl.h"

namespace orv {

std::unique_ptr<SITreeViewImpl> newSITreeView(TreeViewInterface& tree)
{
    return std::unique_ptr<SITreeViewImpl>(new (std::nothrow) SITreeViewImpl(tree));
}

SITreeViewImpl::SITreeViewImpl(TreeViewInterface& tree) : tree_(tree) {}

TreeDoc* SITreeViewImpl::createDocument(const char* name)
{
    return newTransportStreamDoc(name, tree_);
}

int32_t SITreeViewImpl::release()
{
    return 0;
}

} // namespace orv
