/*
 * Serves a flat table of text rows to a Qt view, turning stored rows into display text, colour,
 * picture and name when the view asks. Columns and rows are added at the end and rows leave all
 * together, each change bracketed by the model's begin and end calls so that attached views stay
 * in step. Cells are stored as given and lose their line breaks only for display, so row() still
 * gives the original text.
 */
#include "desktop/controls/ListRowModel.h"

#include <iterator>

#include <QBrush>

namespace orv {

namespace {

// A row is one line high: a cell's line breaks (the health lines end in one) would push its text
// onto a second line that is not shown, and the first would end in "...". The end of the text
// loses its breaks, and a break inside it becomes a blank.
QString oneLine(const QString& cell)
{
    qsizetype end = cell.size();
    while (end > 0 && (cell[end - 1] == QLatin1Char('\n') || cell[end - 1] == QLatin1Char('\r'))) {
        --end;
    }
    QString line = cell.left(end);
    // The pair goes first, so that "a\r\nb" gets one blank and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

} // namespace

ListRowModel::ListRowModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListRowModel::appendColumn(const QString& heading)
{
    const int column = static_cast<int>(headings_.size());
    beginInsertColumns({}, column, column);
    headings_.append(heading);
    endInsertColumns();
}

void ListRowModel::appendRow(Row row)
{
    std::vector<Row> one;
    one.push_back(std::move(row));
    appendRows(std::move(one));
}

void ListRowModel::appendRows(std::vector<Row> rows)
{
    // Adding nothing has no valid range: its last row would come before its first.
    if (rows.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    // Both ends are included: 3 rows added to 5 take places 5 to 7.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ListRowModel::removeAllRows()
{
    if (rows_.empty()) {
        return;
    }
    beginRemoveRows({}, 0, static_cast<int>(rows_.size()) - 1);
    rows_.clear();
    endRemoveRows();
}

int ListRowModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no rows below them.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant ListRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // A row may have fewer cells than there are columns, for instance when a column came after
        // it; the remaining columns show empty text.
        return index.column() < r.cells.size() ? oneLine(r.cells[index.column()]) : QString();
    case Qt::ForegroundRole:
        // An empty value leaves the view to use its own text colour.
        return r.error ? QVariant(QBrush(Qt::red)) : QVariant();
    case Qt::DecorationRole:
        return (index.column() == 0 && r.showsImage && !rowImage_.isNull()) ? QVariant(rowImage_) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case RowNameRole:
        return r.name;
    default:
        return {};
    }
}

QVariant ListRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < headings_.size()) {
        if (role == Qt::DisplayRole) {
            return headings_[section];
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Row headings, sections out of range and other roles get Qt's defaults.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace orv
