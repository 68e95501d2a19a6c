/*
 * Turns a table into the byte and stream counts that WorkAfterAbort::tableItems weighs.
 */
#include "engine/core/engine/WorkAfterAbort.h"

#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

uint64_t tableItems(const TableObject& table)
{
    // A cast that does not fit gives null, which counts as 0 below.
    const auto* sections = dynamic_cast<const SectionTable*>(&table);
    const auto* pmt = dynamic_cast<const PmtTable*>(&table);
    return WorkAfterAbort::tableItems(sections != nullptr ? sections->getTotalBytes() : 0,
                                      pmt != nullptr ? pmt->getStreamCount() : 0);
}

}  // namespace orv
