#pragma once

#include <cstdint>

#include <QString>

#include "orvane/Views.h"

namespace orv {

// One row being written by the engine: its cells, each followed by a tab, in a
// row text of at most 511 characters, with the row's priority, icon and key.
class SIListViewItemImpl final : public SIListViewItem {
public:
    static constexpr int kRowTextMax = 511;

    SIListViewItemImpl() = default;
    ~SIListViewItemImpl() override = default;

    void add(const char* text) override;
    void addUtf8(const char* data, uint32_t numBytes) override;
    void set_priority(uint8_t priority) override;
    void set_icon(int32_t icon) override;
    void setUniqueKey(uint32_t key) override;
    void item_release() override;

    const QString& rowText() const { return row_; }
    uint32_t priority() const { return priority_; }
    int32_t icon() const { return icon_; }
    uint32_t uniqueKey() const { return key_; }

private:
    void appendCell(QString cell);

    QString row_;
    int written_ = 0;  // characters in row_
    uint32_t priority_ = 0;
    int32_t icon_ = 0;
    uint32_t key_ = 0;
};

// A new empty row, or null when memory runs out.
SIListViewItemImpl* newListItem();

} // namespace orv
