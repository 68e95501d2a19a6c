#pragma once

namespace orv {

// The model builders are lent the store's kept tables as const, and read them through the tables'
// loop iterators and descriptor walks, which move a cursor kept inside the table. The store lends a
// table to one builder at a time on one thread, and nothing of the table's content changes, so
// that cursor may move under the const.
template <class Table>
Table* readable(const Table* table)
{
    return const_cast<Table*>(table);
}

}  // namespace orv
