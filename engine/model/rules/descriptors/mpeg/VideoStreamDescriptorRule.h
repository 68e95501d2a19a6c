#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/VideoStreamDescriptor.h"

namespace orv {

// video_stream_descriptor (0x02): frame_rate_code 0 is forbidden and 9 to 15 are reserved
// (ISO/IEC 13818-2); an empty descriptor reads code 0. The length and flags are not checked.
class VideoStreamDescriptorRule : public DescriptorRuleFrame<VideoStreamDescriptorRule, VideoStreamDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kFrameRate };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Video Stream Descriptor frame_rate_code(%d) reserved"},
    }};

    void run(ViolationLog& log)
    {
        const uint8_t code = descriptor().getFrameRateCode();
        if (code == 0 || code >= 9)
            report<kFrameRate>(log, descriptorText(), code);
    }
};

}  // namespace orv
