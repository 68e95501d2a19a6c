#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

namespace orv {

// The rows of one result list: column headings that only grow, and rows that are
// only appended (or all removed at once). Each row has its cells, a name, an
// error mark (red text) and an optional picture in its first column.
class ListRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Role under which each row keeps its name (the same on every column).
    static constexpr int RowNameRole = Qt::UserRole + 1;

    struct Row {
        QStringList cells;
        QString name;
        bool error = false;
        bool showsImage = false;
    };

    explicit ListRowModel(QObject* parent = nullptr);

    void appendColumn(const QString& heading);
    void appendRow(Row row);
    // Appends the rows with one insertion.
    void appendRows(std::vector<Row> rows);
    void removeAllRows();

    // The picture that rows marked with showsImage show; none by default.
    void setRowImage(const QIcon& image) { rowImage_ = image; }

    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headings_;
    std::vector<Row> rows_;
    QIcon rowImage_;
};

} // namespace orv
