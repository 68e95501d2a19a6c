/*
 * Checks that a preferred_name_identifier_descriptor is 1 byte long, with the size passed to the
 * shared base. The class adds the row's text and declares through kNeeds that it depends on the
 * registry.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/private/PreferredNameIdentifierDescriptor.h"

namespace orv {

// preferred_name_identifier_descriptor (0x85 under the UK DTT specifier): one byte long.
class PreferredNameIdentifierDescriptorRule
    : public FixedLengthDescriptorRule<PreferredNameIdentifierDescriptorRule, PreferredNameIdentifierDescriptor, 1> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s preferred name descriptor length(%d) invalid"},
    }};
};

}  // namespace orv
