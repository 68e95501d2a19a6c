#include "desktop/views/SIListViewImpl.h"

#include <new>

#include "desktop/adapters/ListViewInterface.h"
#include "desktop/views/SIListViewItemImpl.h"

namespace orv {

std::unique_ptr<SIListViewImpl> newFileBasedListView(ListViewInterface& adapter)
{
    return std::unique_ptr<SIListViewImpl>(new (std::nothrow) SIListViewImpl(adapter));
}

SIListViewImpl::SIListViewImpl(ListViewInterface& adapter) : adapter_(adapter) {}

int32_t SIListViewImpl::addColumn(const char* columnName)
{
    if (columnName == nullptr) {
        return -1;
    }
    adapter_.addColumn(columnName);
    return 0;
}

void SIListViewImpl::clear()
{
    adapter_.clearContents();
}

SIListViewItem* SIListViewImpl::newItem(const char* /*name*/)
{
    return newListItem();
}

int32_t SIListViewImpl::add(SIListViewItem* item)
{
    // Only rows made by newItem can be read; anything else is left alone.
    auto* row = dynamic_cast<SIListViewItemImpl*>(item);
    if (row == nullptr) {
        return -1;
    }
    adapter_.addItem(row->rowText(), row->priority(), row->icon(), row->uniqueKey());
    // The row has been copied; the view owns the item and has no further use for it.
    delete row;
    return 0;
}

int32_t SIListViewImpl::addTo(SIListViewItem* /*item*/, int32_t /*index*/)
{
    return -1;
}

void SIListViewImpl::save() {}

} // namespace orv
