#pragma once

#include <array>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class BatTable;

struct BatRows {
    enum Row : uint8_t { VersionChange, Count };
};

inline constexpr std::array<RuleFormat, BatRows::Count> kBatFormats{{
    {"BAT.VersionChange", 3, "%s 0x%04X update to version %d", FindingList::DynamicChanges},
}};

// The rule of one BAT: a new delivery of a bouquet already seen (the previous BAT of the
// bouquet_id is still in the store while this runs), then the descriptor loop rule over the
// bouquet descriptors (first loop) and over every transport stream's descriptors (second loop).
class BATRule : public TableRule<BatTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
