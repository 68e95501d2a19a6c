#pragma once

#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class NitTable;
class BatTable;

// The rule of one NIT, actual or other: the descriptor loop rule over the network descriptors
// (first loop) and over every transport stream's descriptors (second loop). The NIT-specific
// checks are filled in here.
class NITRule : public TableRule<NitTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

// The rule of one BAT: the same two kinds of loop, with the bouquet descriptors first.
class BATRule : public TableRule<BatTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
