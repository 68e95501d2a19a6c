#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"

namespace orv {

// related_content_descriptor (0x74): it carries nothing, so its length is 0. Read through its tag
// and length only.
class RelatedContentDescriptorRule
    : public FixedLengthDescriptorRule<RelatedContentDescriptorRule, DescriptorAccessor, 0> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Related Content descriptor length(%d) illegal"},
    }};
};

}  // namespace orv
