/*
 * Tests the descriptor's length and its sample rate code one after the other, without returning
 * early.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/DTSDescriptor.h"

namespace orv {

// DTS_descriptor (0x7B): at least its five fixed bytes, and a sample_rate_code other than 0.
class DTSDescriptorRule : public DescriptorRuleFrame<DTSDescriptorRule, DTSDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    // Keep these in the order of kFormats, whose entries they name by position.
    enum Row : size_t { kLength, kSampleRate };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s DTS descriptor length(%d) invalid"},
        {kDescriptorErrorId, 0, "%s sample_rate_code(%d) invalid"},
    }};

    void run(ViolationLog& log)
    {
        if (length() < 5)
            report<kLength>(log, descriptorText(), length());
        // Also runs after a length row, so one descriptor can give both.
        if (descriptor().getSampleRateCode() == 0)
            report<kSampleRate>(log, descriptorText(), 0);
    }
};

}  // namespace orv
