#pragma once

#include "orvane/Views.h"

#include <memory>

namespace orv {

class ListViewInterface;

// One result list as the engine sees it, over the list adapter of its slot.
class SIListViewImpl final : public SIListView {
public:
    explicit SIListViewImpl(ListViewInterface& adapter);
    ~SIListViewImpl() override = default;

    int32_t addColumn(const char* columnName) override;
    void clear() override;
    SIListViewItem* newItem(const char* name) override;
    // Hands the row on and frees the item.
    int32_t add(SIListViewItem* item) override;
    int32_t addTo(SIListViewItem* item, int32_t index) override;
    void save() override;

    ListViewInterface& adapter() const { return adapter_; }

private:
    ListViewInterface& adapter_;
};

std::unique_ptr<SIListViewImpl> newFileBasedListView(ListViewInterface& adapter);

} // namespace orv
