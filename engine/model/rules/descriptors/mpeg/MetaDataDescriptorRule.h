/*
 * Supplies the descriptor type and the row wordings to the shared metadata frame, whose run does
 * the checking.
 */
#pragma once

#include "engine/model/rules/descriptors/mpeg/MetadataRuleFrame.h"
#include "engine/si/descriptors/mpeg/MetaDataDescriptor.h"

namespace orv {

// metadata_descriptor (0x26).
class MetaDataDescriptorRule : public MetadataRuleFrame<MetaDataDescriptorRule, MetaDataDescriptor> {
public:
    using MetadataRuleFrame::MetadataRuleFrame;

    // The order must match the frame's Row enum: omitted specifier, illegal specifier, reserved
    // format. Swapping two entries would put the wrong text on a row.
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s metadata descriptor private data invalid as specifier omitted"},
        {kDescriptorErrorId, 0, "%s metadata descriptor private data with illegal specifier (0x%04X)"},
        {kDescriptorErrorId, 0, "%s metadata format (0x%02X) reserved value"},
    }};
};

}  // namespace orv
