#pragma once

// The dispatch table of the table-object factory: one row per table_id whose table objects are
// built from a sub-table's section set. A kind joins by adding its row here.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/sicache/TableFactory.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"

namespace orv::table_builders {

inline std::unique_ptr<TableObject> pat(const SectionSet& sections, const TableBuildContext&)
{
    return newPatTable(sections);
}

inline std::unique_ptr<TableObject> cat(const SectionSet& sections, const TableBuildContext& context)
{
    return newCatTable(sections, context.cache);
}

inline std::unique_ptr<TableObject> pmt(const SectionSet& sections, const TableBuildContext& context)
{
    return newPmtTable(sections, context.cache);
}

struct Row {
    uint8_t tableId;
    TableBuilder build;
};

// NIT (0x40, 0x41), SDT (0x42, 0x46) and BAT (0x4A) are collected as sub-tables too; their rows
// come with their table objects. Until then their sub-tables are held and announced, but no table
// is built (a delivery then carries nothing).
inline constexpr std::array kRows{
    Row{0x00, &pat},
    Row{0x01, &cat},
    Row{0x02, &pmt},
};

}  // namespace orv::table_builders
