#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/MaximumBitRateDescriptor.h"

namespace orv {

// maximum_bitrate_descriptor (0x0E): three bytes long, and a maximum_bitrate of at least 100
// (5000 bytes/s). The bitrate reads 0 unless the length is exactly 3.
class MaximumBitRateDescriptorRule
    : public DescriptorRuleFrame<MaximumBitRateDescriptorRule, MaximumBitRateDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kBitrate };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Maximum bitrate descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s Maximum bitrate descriptor bitrate(%d) invalid"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
