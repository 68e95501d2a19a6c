#pragma once

#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class TdtTotTable;

// The rule of one TDT or TOT: the descriptor loop rule over the TOT's descriptors (a TDT has
// none). The time checks are filled in here.
class TimeTableRule : public TableRule<TdtTotTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
