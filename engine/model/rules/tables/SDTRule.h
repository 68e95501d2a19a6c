#pragma once

#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class SdtTable;

// The rule of one SDT, actual or other: the descriptor loop rule over every service's loop, with
// the service on the location. The SDT-specific checks against the PAT, PMTs, NIT and the
// previous SDT of the transport stream (still in the store) are filled in here.
class SDTRule : public TableRule<SdtTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
