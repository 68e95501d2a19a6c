#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/IBPDescriptor.h"

namespace orv {

// IBP_descriptor (0x12): two bytes long and a max_gop_length other than 0 (the forbidden value;
// also what a descriptor too short for it reads).
class IBPDescriptorRule : public DescriptorRuleFrame<IBPDescriptorRule, IBPDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kGopLength };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s IBP descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s IBP Descriptor max GOP (%d) forbidden"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
