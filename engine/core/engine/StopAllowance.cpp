/*
 * Weighs tables in items and hands the scan's abort question to four shares, which begin restarts
 * together and nextModel and nextList restart singly.
 */
#include "engine/core/engine/StopAllowance.h"

#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/TableObject.h"

#include <utility>

namespace orv {

uint64_t StopAllowance::tableItems(const TableObject& table)
{
    const auto* sections = dynamic_cast<const SectionTable*>(&table);
    const auto* pmt = dynamic_cast<const PmtTable*>(&table);
    // A PMT with 640 section bytes and 3 streams weighs 1 + 10 + 240 = 251; a table that fits
    // neither cast weighs 1.
    return tableItems(sections != nullptr ? sections->getTotalBytes() : 0, pmt != nullptr ? pmt->getStreamCount() : 0);
}

uint64_t StopAllowance::describedPmtItems(const PmtTable& pmt)
{
    return describedPmtItems(pmt.getStreamCount());
}

void StopAllowance::begin(std::function<bool()> aborted, const Shares& shares)
{
    // Kept for the input's whole length, since nextModel and nextList pass a copy to each later
    // restart.
    aborted_ = std::move(aborted);
    shares_ = shares;
    tables_.restart(aborted_, shares.tables);
    endOfInput_.restart(aborted_, shares.endOfInput);
    model_.restart(aborted_, shares.model);
    list_.restart(aborted_, shares.list);
}

WorkAfterAbort& StopAllowance::nextModel()
{
    model_.restart(aborted_, shares_.model);
    return model_;
}

WorkAfterAbort& StopAllowance::nextList()
{
    list_.restart(aborted_, shares_.list);
    return list_;
}

}  // namespace orv
