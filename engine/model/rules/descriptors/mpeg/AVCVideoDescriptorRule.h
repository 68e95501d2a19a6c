/*
 * Hands the required length of 4 to the fixed-length base as a template argument and adds only the
 * wording of its row.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/AVCVideoDescriptor.h"

namespace orv {

// AVC_video_descriptor (0x28): four bytes long.
class AVCVideoDescriptorRule : public FixedLengthDescriptorRule<AVCVideoDescriptorRule, AVCVideoDescriptor, 4> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    // The row's arguments are a text, then the length.
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s AVC Video descriptor length (%d) illegal"},
    }};
};

}  // namespace orv
