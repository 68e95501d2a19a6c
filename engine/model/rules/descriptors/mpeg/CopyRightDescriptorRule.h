#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/CopyRightDescriptor.h"

namespace orv {

// copyright_descriptor (0x0D): the copyright_identifier is a registered format identifier (0 when
// the descriptor is too short for it).
class CopyRightDescriptorRule : public DescriptorRuleFrame<CopyRightDescriptorRule, CopyRightDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kIdentifier };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Copyright descriptor copyright_identifier(0x%02X) reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
