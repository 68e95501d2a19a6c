/*
 * Checks the length of an STD_descriptor by giving the expected size, 1, to the shared
 * fixed-length base; the class itself adds the row's text.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/STDDescriptor.h"

namespace orv {

// STD_descriptor (0x11): one byte long.
class STDDescriptorRule : public FixedLengthDescriptorRule<STDDescriptorRule, STDDescriptor, 1> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s STD descriptor length (%d) illegal"},
    }};
};

}  // namespace orv
