#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/MultiplexBufferUtilisationDescriptor.h"

namespace orv {

// multiplex_buffer_utilization_descriptor (0x0C): four bytes long, and with bound_valid_flag set
// a lower LTW offset bound that is not above the upper one.
class MultiplexBufferUtilisationDescriptorRule
    : public DescriptorRuleFrame<MultiplexBufferUtilisationDescriptorRule, MultiplexBufferUtilisationDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kBounds };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Multiplex buffer util descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s Multiplex buffer lower bound(%d) is higher"},
    }};

    void run(ViolationLog& log)
    {
        if (length() != 4)
            report<kLength>(log, descriptorText(), length());
        const uint16_t lower = descriptor().getLtwOffsetLowerBound();
        if (descriptor().getBoundValidFlag() && lower > descriptor().getLtwOffsetUpperBound())
            report<kBounds>(log, descriptorText(), lower);
    }
};

}  // namespace orv
