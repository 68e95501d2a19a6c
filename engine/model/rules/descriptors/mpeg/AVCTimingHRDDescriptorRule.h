#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/AVCTimingHRDDescriptor.h"

namespace orv {

// AVC_timing_and_HRD_descriptor (0x2A): its length is fixed by its flags: 2 without the picture
// and timing info, 7 with it and 90kHz_flag set (N and K omitted), 15 with it and the flag clear.
class AVCTimingHRDDescriptorRule : public DescriptorRuleFrame<AVCTimingHRDDescriptorRule, AVCTimingHRDDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s AVC Timing HRD descriptor length (%d) illegal"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
