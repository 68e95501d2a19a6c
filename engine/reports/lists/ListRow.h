#pragma once

// How every result list writes a row: an item made with an empty name, one cell per column left to
// right, then the marks (error row, padlock, histogram key), then the hand-over to the view. A mark
// may come before the last cell (the PID list marks its rows before their Notes cell); the view
// applies it to the whole row whenever it comes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvane/Views.h"

namespace orv {

// Priority of an error row; icon of a scrambled component or PID.
inline constexpr uint8_t kErrorRowPriority = 1;
inline constexpr int32_t kScrambledIcon = 14;

// One row being written. Without a view, or when the view gives no item, the row is skipped: every
// call does nothing and isOpen() is false. A row still open when it goes out of scope is handed to
// the view, so no item is ever left behind.
class ListRow {
public:
    explicit ListRow(SIListView* view);
    ~ListRow();
    ListRow(const ListRow&) = delete;
    ListRow& operator=(const ListRow&) = delete;

    // The view gave an item and the row is not handed over yet.
    bool isOpen() const { return item_ != nullptr; }

    // The next cell, an 8-bit text the engine formats ("" for null).
    ListRow& cell(const char* text);
    ListRow& cell(const std::string& text) { return cell(text.c_str()); }
    // The next cell as UTF-8 text (decoded DVB names): `bytesWithNul` counts the terminating NUL.
    ListRow& cellUtf8(const char* text, uint32_t bytesWithNul);
    ListRow& cellUtf8(const std::string& text);

    ListRow& markError();
    ListRow& markScrambled();
    ListRow& setKey(uint32_t key);

    // Hands the row to the view, which owns it from then on; true when a row was written.
    bool add();

private:
    SIListView* view_;
    SIListViewItem* item_ = nullptr;
};

// The one row of a list with nothing to show: the message in the first column, then `filler` in
// each of the other `otherCells` columns; not marked. True when the row was written.
bool writeMessageRow(SIListView* view, const char* message, const char* filler, std::size_t otherCells);

}  // namespace orv
