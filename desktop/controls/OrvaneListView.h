#pragma once

#include <cstdint>
#include <span>

#include <QTableView>

#include "desktop/controls/ListRowModel.h"

namespace orv {

// One result list: a table in details form (full-row selection, grid lines) over
// an append-only row model. All operations run on the user-interface thread.
class OrvaneListView : public QTableView {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 100;

    // One row as the engine hands it over: its row text and marks (AddItemMethod).
    struct Item {
        QString rowText;
        uint32_t priority = 0;
        int32_t icon = 0;
        uint32_t key = 0;
    };

    // withPadlock gives the list the list image list (the padlock); only the PID
    // and program lists have it.
    explicit OrvaneListView(bool withPadlock = false, QWidget* parent = nullptr);

    // Appends a column with that heading, 100 pixels wide, left-aligned, and adds
    // one to the process-wide column count.
    void AddColumnMethod(const QString& heading);
    // Appends one row from its row text (cells each followed by a tab), split into
    // at most columnCount() pieces; red when priority is 1, the padlock when icon
    // is 14 and the list has it; named by the key in signed decimal.
    void AddItemMethod(const QString& rowText, uint32_t priority, int32_t icon, uint32_t key);
    // Appends the rows as AddItemMethod does each, with one insertion.
    void AddItemsMethod(std::span<const Item> items);
    // Removes every row; the columns stay.
    void ResetListMethod();

    // The columns added to all lists together; it only grows.
    static int columnCount();

    // Every column back to the width a list has before a scan.
    void setAllColumnWidths(int width = kColumnWidth);
    // Every column to the width of its heading and cells.
    void fitColumnsToContents();
    // Both keep the last column stretched to the view's right edge whenever it would end short of
    // it, so long comments use the whole width; a last column wider than that keeps its width.

    bool hasPadlock() const { return withPadlock_; }
    ListRowModel* rows() const { return model_; }
    int rowCount() const { return model_->rowCount(); }
    // The name of a row: the key it was added with, in signed decimal.
    QString rowName(int row) const;
    QString cellText(int row, int column) const;
    // The selected rows, top to bottom.
    QList<int> selectedRows() const;

    // Splits a row text the way AddItemMethod does, at most maxPieces pieces; the
    // last piece keeps any further tabs but not the one that ends the row.
    static QStringList splitRowText(const QString& rowText, int maxPieces);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The last column as wide as its own width, or up to the view's right edge when that is more.
    void stretchLastColumn();

    ListRowModel* model_;
    bool withPadlock_;
    // The last column's width before it was stretched: 100 before a scan, its contents' after Done.
    int lastColumnWidth_ = kColumnWidth;
    bool stretching_ = false;
};

} // namespace orv
