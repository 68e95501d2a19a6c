#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/RegistrationDescriptor.h"

namespace orv {

// registration_descriptor (0x05): the format_identifier is a registered one (0 when the
// descriptor is too short for it). The row prints the whole 32-bit value.
class RegistrationDescriptorRule : public DescriptorRuleFrame<RegistrationDescriptorRule, RegistrationDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kUnknown };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s has unknown format_identifier (0x%04X)"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
