#include "engine/core/engine/StopAllowance.h"

#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

uint64_t StopAllowance::tableItems(const TableObject& table)
{
    const auto* sections = dynamic_cast<const SectionTable*>(&table);
    const auto* pmt = dynamic_cast<const PmtTable*>(&table);
    return tableItems(sections != nullptr ? sections->getTotalBytes() : 0, pmt != nullptr ? pmt->getStreamCount() : 0);
}

uint64_t StopAllowance::describedPmtItems(const PmtTable& pmt)
{
    return describedPmtItems(pmt.getStreamCount());
}

void StopAllowance::begin(const std::function<bool()>& aborted, const Shares& shares)
{
    tables_ = WorkAfterAbort(aborted, shares.tables);
    firstLists_ = WorkAfterAbort(aborted, shares.firstLists);
    endOfInput_ = WorkAfterAbort(aborted, shares.endOfInput);
}

}  // namespace orv
