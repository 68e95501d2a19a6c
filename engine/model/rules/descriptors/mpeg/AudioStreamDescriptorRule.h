#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/AudioStreamDescriptor.h"

namespace orv {

// audio_stream_descriptor (0x03): every coding of its flags is allowed, so nothing is reported.
class AudioStreamDescriptorRule : public DescriptorRuleFrame<AudioStreamDescriptorRule, AudioStreamDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr std::array<RuleFormat, 0> kFormats{};

    void run(ViolationLog&) {}
};

}  // namespace orv
