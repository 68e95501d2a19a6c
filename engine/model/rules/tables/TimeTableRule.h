#pragma once

#include <array>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class TdtTotTable;

struct TimeTableRows {
    enum Row : uint8_t { TdtChange, TotChange, TimeOffsetDue, Count };
};

inline constexpr std::array<RuleFormat, TimeTableRows::Count> kTimeTableFormats{{
    {"TDT.VersionChange", 3, "%s changed time or zone", FindingList::DynamicChanges},
    {"TOT.VersionChange", 3, "%s changed time or zone", FindingList::DynamicChanges},
    {"%s.TimeOffsetCurrent", 3,
     "%s time offset (%02d:%02d) apply now if receiver for country %c%c%c"},
}};

// The rule of one TDT or TOT: the descriptor loop rule over the TOT's descriptors (a TDT has
// none); a new delivery of the kind (the SI cache delivers a time table again only when its time
// went backwards or its offsets changed, and the store still holds the previous one while this
// runs); and every local time offset whose time_of_change the table's UTC_time has reached.
class TimeTableRule : public TableRule<TdtTotTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
