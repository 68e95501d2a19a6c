/*
 * Leaves the length test to the fixed-length base, with 4 as the required size, and supplies the
 * wording.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/HierarchyDescriptor.h"

namespace orv {

// hierarchy_descriptor (0x04): four bytes long.
class HierarchyDescriptorRule : public FixedLengthDescriptorRule<HierarchyDescriptorRule, HierarchyDescriptor, 4> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    // The wording names no descriptor, so the leading text has to identify it.
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s has illegal length (%d)"},
    }};
};

}  // namespace orv
