#pragma once

#include <cstdint>
#include <memory>

namespace orv {

class ReceiverProfile;
class SectionSet;
class StreamTimeHolder;
class TableCache;
class TableObject;

// What a table object may need when it is built from its sections.
struct TableBuildContext {
    TableCache* cache = nullptr;            // the tables a table leads to (PMT to RCT/AIT, SDT to EIT)
    StreamTimeHolder* streamTime = nullptr; // NIT and RCT
    ReceiverProfile* profile = nullptr;
};

using TableBuilder = std::unique_ptr<TableObject> (*)(const SectionSet& sections, const TableBuildContext& context);

// The table-object factory of the sub-table collectors: the builder of a table_id, or null when
// tables of that table_id are not built from a section set (no table object for that kind).
TableBuilder tableBuilderFor(uint8_t tableId);

// A new table object of that table_id from the sections, owned by the caller; null when the kind
// has no builder or the builder refuses the sections.
std::unique_ptr<TableObject> buildTable(uint8_t tableId, const SectionSet& sections,
                                        const TableBuildContext& context);

}  // namespace orv
