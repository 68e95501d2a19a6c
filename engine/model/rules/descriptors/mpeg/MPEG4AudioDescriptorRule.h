#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/MPEG4AudioDescriptor.h"

namespace orv {

// MPEG-4_audio_descriptor (0x1C): one byte long, and a profile and level that ISO/IEC 14496-3
// defines (0 when the descriptor is empty). Without a registry the profile is not tested.
class MPEG4AudioDescriptorRule : public DescriptorRuleFrame<MPEG4AudioDescriptorRule, MPEG4AudioDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kProfile };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s MPEG-4 audio descriptor length(%d) illegal"},
        {kDescriptorErrorId, 0, "%s MPEG-4 audio descriptor profileLevel(%d) reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
