#pragma once

#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class EitTable;

// The rule of one EIT (present/following or schedule, actual or other): the descriptor loop rule
// over every event's descriptors, with the service, the event, the event's version and whether the
// table is actual on the location (which then holds the last event). The EIT-specific checks are
// filled in here; they use the factory's repetition monitor.
class EITRule : public TableRule<EitTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
