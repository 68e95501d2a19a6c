#pragma once

// Which rule checks a descriptor. Typed rules are chosen by the accessor kind that the one
// descriptor dispatch table (engine/si/descriptors/DescriptorDispatchTable.h) gives the
// descriptor, so a rule is only ever handed the accessor type it reads. A few rules read nothing
// but the tag and are chosen here by tag. Data only.

#include <array>
#include <cstdint>

#include "engine/model/rules/DescriptorRule.h"
#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

struct DescriptorRuleRow {
    DescriptorKind kind;
    DescriptorRuleMaker make;
};

// One row per accessor kind whose rule exists. Kinds without a row (and descriptors without a
// type) get no typed rule.
inline constexpr std::array<DescriptorRuleRow, 0> kDescriptorRuleTable{};

// Private data specifiers whose receiver profiles define the logical channel descriptor (0x83)
// and no other private tag: any other private tag under them is undefined by the profile.
inline constexpr std::array<uint32_t, 13> kLogicalChannelOnlySpecifiers{
    0x00000028, 0x00000029, 0x00002213, 0x00002283, 0x000022B0, 0x000022BF, 0x000022C1,
    0x000022C6, 0x000022C7, 0x000022CE, 0x000022CF, 0x000022D4, 0x000022F1,
};

}  // namespace orv
