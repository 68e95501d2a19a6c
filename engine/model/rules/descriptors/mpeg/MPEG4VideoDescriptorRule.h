#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/MPEG4VideoDescriptor.h"

namespace orv {

// MPEG-4_video_descriptor (0x1B): one byte long. The row is worded as the MPEG-4 audio one, as\n// receivers' reports have always shown it; the profile and level is not checked.
class MPEG4VideoDescriptorRule : public FixedLengthDescriptorRule<MPEG4VideoDescriptorRule, MPEG4VideoDescriptor, 1> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s MPEG-4 audio descriptor length(%d) illegal"},
    }};
};

}  // namespace orv
