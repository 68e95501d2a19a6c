#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"

namespace orv {

// Descriptor tags 0x00 and 0x01 are reserved by ISO/IEC 13818-1: one row wherever they stand.
class ReservedDescriptorRule : public DescriptorRuleFrame<ReservedDescriptorRule, DescriptorAccessor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Reserved Descriptor should not be used"},
    }};

    void run(ViolationLog& log) { report<0>(log, descriptorText()); }
};

}  // namespace orv
