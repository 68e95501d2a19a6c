#pragma once

#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class PmtTable;

// The rule of one PMT: the descriptor loop rule over the program_info loop (first loop) and over
// every elementary stream loop (second loop), in loop order. The PMT-specific checks and the
// comparison with the previous PMT of the program (still in the store while this runs) are
// filled in here.
class PMTRule : public TableRule<PmtTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
