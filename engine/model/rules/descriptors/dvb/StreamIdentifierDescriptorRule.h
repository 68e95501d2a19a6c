/*
 * Defines a length check for the stream identifier descriptor: the base receives the size 1, and
 * the single row holds the message for a different length.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"

namespace orv {

// stream_identifier_descriptor (0x52): one byte long.
class StreamIdentifierDescriptorRule : public FixedLengthDescriptorRule<StreamIdentifierDescriptorRule, StreamIdentifierDescriptor, 1> {
public:
    using FixedLengthDescriptorRule::FixedLengthDescriptorRule;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Stream Identifier descriptor length (%d) illegal"},
    }};
};

}  // namespace orv
