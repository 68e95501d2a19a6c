#pragma once

// The dispatch table of the table-object factory: one row per table_id whose table objects are
// built from a sub-table's section set. A kind joins by adding its row here.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/sicache/TableFactory.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"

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

inline std::unique_ptr<TableObject> nit(const SectionSet& sections, const TableBuildContext& context)
{
    return newNitTable(sections, context.cache, context.streamTime);
}

inline std::unique_ptr<TableObject> sdt(const SectionSet& sections, const TableBuildContext& context)
{
    return newSdtTable(sections, context.cache);
}

inline std::unique_ptr<TableObject> bat(const SectionSet& sections, const TableBuildContext& context)
{
    return newBatTable(sections, context.cache);
}

struct Row {
    uint8_t tableId;
    TableBuilder build;
};

// The TDT and TOT are single sections that the time-table collector turns into tables itself.
inline constexpr std::array kRows{
    Row{0x00, &pat},
    Row{0x01, &cat},
    Row{0x02, &pmt},
    Row{0x40, &nit},
    Row{0x41, &nit},
    Row{0x42, &sdt},
    Row{0x46, &sdt},
    Row{0x4A, &bat},
};

}  // namespace orv::table_builders
