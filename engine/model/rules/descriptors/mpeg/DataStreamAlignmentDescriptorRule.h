#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/DataStreamAlignmentDescriptor.h"

namespace orv {

// data_stream_alignment_descriptor (0x06): one byte long; the alignment_type is not checked.
class DataStreamAlignmentDescriptorRule
    : public FixedLengthDescriptorRule<DataStreamAlignmentDescriptorRule, DataStreamAlignmentDescriptor, 1> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Data stream alignment descriptor length (%d) illegal"},
    }};
};

}  // namespace orv
