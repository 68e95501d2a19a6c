/*
 * Builds one view row through a single item pointer: the constructor asks the view for the item,
 * the cell and mark calls fill it and return the row for chaining, and add() gives it away. The
 * pointer doubles as the open flag, so calls made after add() have no effect.
 */
#include "engine/reports/lists/ListRow.h"

namespace orv {

ListRow::ListRow(SIListView* view) : view_(view)
{
    if (view_ != nullptr)
        item_ = view_->newItem("");
}

ListRow::~ListRow()
{
    add();
}

ListRow& ListRow::cell(const char* text)
{
    if (item_ != nullptr)
        item_->add(text != nullptr ? text : "");
    return *this;
}

ListRow& ListRow::cellUtf8(const char* text, uint32_t bytesWithNul)
{
    if (item_ == nullptr)
        return *this;
    if (text == nullptr || bytesWithNul == 0)
        item_->addUtf8("", 1);
    else
        item_->addUtf8(text, bytesWithNul);
    return *this;
}

ListRow& ListRow::cellUtf8(const std::string& text)
{
    // The size includes the NUL, so "abc" goes on as 4 bytes and an empty string as 1.
    return cellUtf8(text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

ListRow& ListRow::markError()
{
    if (item_ != nullptr)
        item_->set_priority(kErrorRowPriority);
    return *this;
}

ListRow& ListRow::markScrambled()
{
    if (item_ != nullptr)
        item_->set_icon(kScrambledIcon);
    return *this;
}

ListRow& ListRow::setKey(uint32_t key)
{
    if (item_ != nullptr)
        item_->setUniqueKey(key);
    return *this;
}

bool ListRow::add()
{
    if (item_ == nullptr)
        return false;
    SIListViewItem* item = item_;
    // Cleared before the hand-over, so the destructor's own add() finds null and the item reaches
    // the view once.
    item_ = nullptr;
    view_->add(item);
    return true;
}

bool writeMessageRow(SIListView* view, const char* message, const char* filler, std::size_t otherCells)
{
    ListRow row(view);
    row.cell(message);
    for (std::size_t i = 0; i < otherCells; ++i)
        row.cell(filler);
    return row.add();
}

}  // namespace orv
