/*
 * Checks one TDT or TOT against its own descriptors, the stored table of its kind and the time it
 * carries. The length and descriptor checks come first because they need no store; the rest runs
 * only with both a store and a log. Findings go to the log, and the return value is 0 whatever was
 * found.
 */
#include "engine/model/rules/tables/TimeTableRule.h"

#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/TypedDescriptors.h"
#include "engine/model/store/SITableStore.h"
#include "engine/si/descriptors/dvb/LocalTimeOffsetDescriptor.h"
#include "engine/si/tables/TdtTotTable.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

namespace {

constexpr int kTagLocalTimeOffset = 0x58;

// A country code character as the message shows it: the stream may carry any byte there, and a
// message stays printable text.
char printable(char c)
{
    return c >= 0x20 && c <= 0x7E ? c : '?';
}

}  // namespace

int32_t TimeTableRule::check(ViolationLog* log)
{
    reportLengthOverrun(table_, *location_, log);
    checkLoop(0, table_.getDescriptorsByTag(-1, -1), log);
    SITableStore* store = factory_.store();
    if (store == nullptr || log == nullptr)
        return 0;
    // Mere presence in the store counts as a change; no times are compared. Storing the new table
    // before this check would therefore report even the first one.
    if (table_.getTableId() == TdtTotTable::kTableIdTdt && store->getTdt() != nullptr)
        reportRow<kTimeTableFormats, TimeTableRows::TdtChange>(log, location_.get(), location_->getTableName());
    if (table_.getTableId() == TdtTotTable::kTableIdTot && store->getTot() != nullptr)
        reportRow<kTimeTableFormats, TimeTableRows::TotChange>(log, location_.get(), location_->getTableName());
    const int64_t now = static_cast<int64_t>(table_.getUtcSeconds());
    forEachDescriptorOf<LocalTimeOffsetDescriptor>(
        table_.getDescriptorsByTag(kTagLocalTimeOffset, 0), [&](LocalTimeOffsetDescriptor& offsets) {
            for (; offsets.hasEntry(); offsets.next()) {
                const UtcTime* change = offsets.getTimeOfChange();
                // The bound is inclusive: an offset is due from the very second of its
                // time_of_change.
                if (change == nullptr || now < change->getMjdSeconds())
                    continue;
                char country[3] = {};
                offsets.getCountry(country);
                const int minutes = offsets.getNextTimeOffset();
                // The offset is in minutes: 330 gives 330 / 60 = 5 and 330 % 60 = 30, shown as
                // 05:30.
                reportRow<kTimeTableFormats, TimeTableRows::TimeOffsetDue>(log, location_.get(),
                              location_->getLoopText(), minutes / 60, minutes % 60, printable(country[0]),
                              printable(country[1]), printable(country[2]));
            }
        });
    return 0;
}

}  // namespace orv
