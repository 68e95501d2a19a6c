/*
 * Sets the size a system_clock_descriptor must have, 2 bytes, as a template argument of the shared
 * base, which does the checking; the row's text is given here.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/SystemClockDescriptor.h"

namespace orv {

// system_clock_descriptor (0x0B): two bytes long.
class SystemClockDescriptorRule : public FixedLengthDescriptorRule<SystemClockDescriptorRule, SystemClockDescriptor, 2> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s System Clock descriptor length (%d) illegal"},
    }};
};

}  // namespace orv
