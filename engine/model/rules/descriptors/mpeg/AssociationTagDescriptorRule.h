#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/AssociationTagDescriptor.h"

namespace orv {

// association_tag_descriptor (0x14): the use values 0x0002 to 0x00FF are reserved (ISO/IEC
// 13818-6); use reads 0 when the descriptor is too short for it.
class AssociationTagDescriptorRule
    : public DescriptorRuleFrame<AssociationTagDescriptorRule, AssociationTagDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kUse };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Association Tag Descriptor use(0x%X) reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
