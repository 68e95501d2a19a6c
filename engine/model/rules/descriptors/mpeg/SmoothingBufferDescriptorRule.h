/*
 * Holds a smoothing_buffer_descriptor to 6 bytes: the size is the last template argument of the
 * shared base, and the class supplies the row without a run() of its own.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/SmoothingBufferDescriptor.h"

namespace orv {

// smoothing_buffer_descriptor (0x10): six bytes long.
class SmoothingBufferDescriptorRule : public FixedLengthDescriptorRule<SmoothingBufferDescriptorRule, SmoothingBufferDescriptor, 6> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Smoothing buffer descriptor length (%d) illegal"},
    }};
};

}  // namespace orv
