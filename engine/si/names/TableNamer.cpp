/*
 * Answers table_id queries with a first-match search of the constant kTableIdNames; the namer
 * holds no state, so instances are interchangeable.
 */
#include "engine/si/names/TableNamer.h"

#include "engine/si/names/NameTable.h"
#include "engine/si/names/tables/TableIdNames.h"

namespace orv {

const char* TableNamer::tableName(std::uint8_t tableId) const
{
    return lookupName(kTableIdNames, tableId);
}

const char* TableNamer::emptyName() const
{
    return "";
}

std::unique_ptr<TableNamer> newTableNamer()
{
    return std::make_unique<TableNamer>();
}

} // namespace orv
