/*
 * Finds a table_id's builder by scanning kRows and runs it on the sections: 0x46 reaches the sdt
 * builder, while 0x70 has no row and ends in null.
 */
#include "engine/core/sicache/TableFactory.h"

#include "engine/core/sicache/TableBuilders.h"

namespace orv {

TableBuilder tableBuilderFor(uint8_t tableId)
{
    for (const table_builders::Row& row : table_builders::kRows) {
        if (row.tableId == tableId)
            return row.build;
    }
    return nullptr;
}

std::unique_ptr<TableObject> buildTable(uint8_t tableId, const SectionSet& sections, const TableBuildContext& context)
{
    const TableBuilder build = tableBuilderFor(tableId);
    return build != nullptr ? build(sections, context) : nullptr;
}

}  // namespace orv
