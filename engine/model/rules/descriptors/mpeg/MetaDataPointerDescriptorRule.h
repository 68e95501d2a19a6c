/*
 * Binds the pointer descriptor to the shared metadata frame, which makes the checks and takes its
 * row texts from here.
 */
#pragma once

#include "engine/model/rules/descriptors/mpeg/MetadataRuleFrame.h"
#include "engine/si/descriptors/mpeg/MetaDataPointerDescriptor.h"

namespace orv {

// metadata_pointer_descriptor (0x25).
class MetaDataPointerDescriptorRule
    : public MetadataRuleFrame<MetaDataPointerDescriptorRule, MetaDataPointerDescriptor> {
public:
    using MetadataRuleFrame::MetadataRuleFrame;

    // The entries follow the frame's Row values 0 to 2, and their placeholders must keep fitting
    // the arguments: the last one takes a text and then the format.
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s metadata pointer descriptor private data invalid as specifier omitted"},
        {kDescriptorErrorId, 0, "%s metadata pointer descriptor private data with illegal specifier (0x%04X)"},
        {kDescriptorErrorId, 0, "%s metadata format (0x%02X) reserved value"},
    }};
};

}  // namespace orv
