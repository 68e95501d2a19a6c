/*
 * Defines a length check for the time shifted event descriptor: the base receives the size 4, and
 * the one row words the report with the length found.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/TimeShiftedEventDescriptor.h"

namespace orv {

// time_shifted_event_descriptor (0x4F): four bytes long.
class TimeShiftedEventDescriptorRule : public FixedLengthDescriptorRule<TimeShiftedEventDescriptorRule, TimeShiftedEventDescriptor, 4> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Time shifted event descriptor length (%d) invalid"},
    }};
};

}  // namespace orv
