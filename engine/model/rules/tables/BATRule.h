#pragma once

#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class BatTable;

// The rule of one BAT: a new delivery of a bouquet already seen (the previous BAT of the
// bouquet_id is still in the store while this runs; its row is the version change row of every
// table, VersionChange.h), then the descriptor loop rule over the
// bouquet descriptors (first loop) and over every transport stream's descriptors (second loop).
class BATRule : public TableRule<BatTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
