/*
 * Requires a video_window_descriptor to be 4 bytes long; the number is passed to the shared base
 * as a template argument, and this class adds the row to print.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/VideoWindowDescriptor.h"

namespace orv {

// video_window_descriptor (0x08): four bytes long.
class VideoWindowDescriptorRule : public FixedLengthDescriptorRule<VideoWindowDescriptorRule, VideoWindowDescriptor, 4> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Video window descriptor length (%d) illegal"},
    }};
};

}  // namespace orv
