#pragma once

#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class RctTable;

// The rule of one RCT: the descriptor loop rule over the table's own descriptors (first loop)
// and over every link's descriptors (second loop). The link, promotional text and image icon
// checks are filled in here.
class RCTRule : public TableRule<RctTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
