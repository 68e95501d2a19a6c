/*
 * Defines a length check for the service move descriptor by giving the fixed-length base the size
 * 6 and one message row, which takes the descriptor text and the length.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ServiceMoveDescriptor.h"

namespace orv {

// service_move_descriptor (0x60): six bytes long.
class ServiceMoveDescriptorRule : public FixedLengthDescriptorRule<ServiceMoveDescriptorRule, ServiceMoveDescriptor, 6> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr uint8_t kNeeds = kNeedsStore;
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Service move descriptor length (%d) illegal"},
    }};
};

}  // namespace orv
