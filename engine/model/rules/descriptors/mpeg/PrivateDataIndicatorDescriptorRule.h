#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/PrivateDataIndicatorDescriptor.h"

namespace orv {

// private_data_indicator_descriptor (0x0F) and private_data_specifier_descriptor (0x5F), one rule
// with one wording for both ("Private data indicator" also for 0x5F): four bytes long, and an
// allocated value (0 when the descriptor is too short for it).
class PrivateDataSpecifierDescriptorRule
    : public DescriptorRuleFrame<PrivateDataSpecifierDescriptorRule, PrivateDataIndicatorDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kUnallocated };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Private data indicator descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s private_data_indicator (0x%04X) reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
