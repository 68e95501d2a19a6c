/*
 * Defines a length check for the time shifted service descriptor: the base receives the size 2,
 * and the one row gives the descriptor text and the length found.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/TimeShiftedServiceDescriptor.h"

namespace orv {

// time_shifted_service_descriptor (0x4C): two bytes long.
class TimeShiftedServiceDescriptorRule : public FixedLengthDescriptorRule<TimeShiftedServiceDescriptorRule, TimeShiftedServiceDescriptor, 2> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Time shifted service descriptor length (%d) invalid"},
    }};
};

}  // namespace orv
