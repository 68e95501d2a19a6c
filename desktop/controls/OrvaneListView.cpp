/*
 * Shows one result list as a table: row texts are split at tabs into model rows, and the last
 * column is stretched over the room left at the right. The split limit is a column count shared by
 * all lists in the process, so columns must be added before the rows that fill them. The last
 * column's own width is kept apart from its stretched width on screen, and a flag marks the list's
 * own stretching so that the resize signal does not record it as the column's own.
 */
#include "desktop/controls/OrvaneListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <vector>

#include "desktop/controls/TreeImages.h"

namespace orv {

namespace {

// Touched only on the user-interface thread, like the lists themselves.
int gColumnCount = 0;

} // namespace

OrvaneListView::OrvaneListView(bool withPadlock, QWidget* parent)
    : QTableView(parent), model_(new ListRowModel(this)), withPadlock_(withPadlock)
{
    if (withPadlock_) {
        model_->setRowImage(listPadlockImage());
    }
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    // Qt's own stretch gives the last column the room left even when its contents need more, so
    // the list stretches it itself.
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Recording a stretched width as the column's own would keep the column from shrinking
        // again when the view gets narrower.
        if (stretching_) {
            return;
        }
        if (column == model_->columnCount() - 1) {
            lastColumnWidth_ = width;  // the user's or the list's own width, not a stretch
        } else {
            stretchLastColumn();
        }
    });
}

void OrvaneListView::AddColumnMethod(const QString& heading)
{
    // The column that was last stops stretching.
    if (const int previous = model_->columnCount() - 1; previous >= 0) {
        stretching_ = true;
        // This has to come before the new column is appended, as lastColumnWidth_ then passes to
        // that one. A column of own width 100 stretched to 400 goes back to 100.
        horizontalHeader()->resizeSection(previous, lastColumnWidth_);
        stretching_ = false;
    }
    model_->appendColumn(heading);
    lastColumnWidth_ = kColumnWidth;
    horizontalHeader()->resizeSection(model_->columnCount() - 1, kColumnWidth);
    stretchLastColumn();
    ++gColumnCount;
}

void OrvaneListView::AddItemMethod(const QString& rowText, uint32_t priority, int32_t icon, uint32_t key)
{
    const Item item{rowText, priority, icon, key};
    // The span points at the local item, which outlives the call.
    AddItemsMethod({&item, 1});
}

void OrvaneListView::AddItemsMethod(std::span<const Item> items)
{
    std::vector<ListRowModel::Row> rows;
    rows.reserve(items.size());
    for (const Item& item : items) {
        ListRowModel::Row row;
        // The limit counts the columns of all lists, so a row may keep more cells than this list
        // has columns; the model shows only those that have a column.
        row.cells = splitRowText(item.rowText, gColumnCount);
        // The key is read as signed: 0xFFFFFFFF gives the name "-1".
        row.name = QString::number(static_cast<int32_t>(item.key));
        row.error = (item.priority == 1);
        row.showsImage = withPadlock_ && item.icon == 14;
        rows.push_back(std::move(row));
    }
    model_->appendRows(std::move(rows));
}

void OrvaneListView::ResetListMethod()
{
    model_->removeAllRows();
}

int OrvaneListView::columnCount()
{
    return gColumnCount;
}

void OrvaneListView::setAllColumnWidths(int width)
{
    // Set before the loop, since resizing an earlier column stretches the last one from this
    // value.
    lastColumnWidth_ = width;
    for (int c = 0; c < model_->columnCount(); ++c) {
        horizontalHeader()->resizeSection(c, width);
    }
    stretchLastColumn();
}

void OrvaneListView::fitColumnsToContents()
{
    resizeColumnsToContents();
    const int last = model_->columnCount() - 1;
    if (last >= 0) {
        // Read before the stretch below, while the column still has the width of its contents. The
        // resize signal alone would not do: it is not sent when the column, stretched until now,
        // already had that width.
        lastColumnWidth_ = columnWidth(last);
    }
    stretchLastColumn();
}

void OrvaneListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    stretchLastColumn();
}

void OrvaneListView::stretchLastColumn()
{
    const int last = model_->columnCount() - 1;
    if (last < 0 || stretching_) {
        return;
    }
    int before = 0;
    for (int c = 0; c < last; ++c) {
        before += columnWidth(c);
    }
    stretching_ = true;
    // With a viewport of 500 and 300 taken by the columns before, an own width of 100 becomes 200,
    // while one of 250 stays and the table scrolls.
    horizontalHeader()->resizeSection(last, std::max(lastColumnWidth_, viewport()->width() - before));
    stretching_ = false;
}

QString OrvaneListView::rowName(int row) const
{
    return (row >= 0 && row < model_->rowCount()) ? model_->row(row).name : QString();
}

QString OrvaneListView::cellText(int row, int column) const
{
    if (row < 0 || row >= model_->rowCount() || column < 0) {
        return {};
    }
    // These are the cells as stored, line breaks included, unlike the text the table displays.
    const auto& cells = model_->row(row).cells;
    return column < cells.size() ? cells[column] : QString();
}

QList<int> OrvaneListView::selectedRows() const
{
    QList<int> rows;
    if (selectionModel() != nullptr) {
        for (const QModelIndex& index : selectionModel()->selectedRows()) {
            rows.append(index.row());
        }
    }
    // The selection model does not promise rows from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList OrvaneListView::splitRowText(const QString& rowText, int maxPieces)
{
    if (maxPieces <= 0) {
        return {};
    }
    QStringList pieces = rowText.split(QLatin1Char('\t'));
    // With maxPieces 3, "a\tb\tc\td\t" splits into five pieces, the last one empty; from the third
    // on they are joined again to "c\td\t", giving "a", "b" and "c\td". A text with no more pieces
    // than the limit is left alone, so "a\tb\t" keeps its empty third piece.
    if (pieces.size() > maxPieces) {
        const QStringList tail = pieces.mid(maxPieces - 1);
        pieces.resize(maxPieces - 1);
        QString last = tail.join(QLatin1Char('\t'));
        // The tab that ends every cell is not part of the last cell shown.
        if (last.endsWith(QLatin1Char('\t'))) {
            last.chop(1);
        }
        pieces.append(last);
    }
    return pieces;
}

} // namespace orv
