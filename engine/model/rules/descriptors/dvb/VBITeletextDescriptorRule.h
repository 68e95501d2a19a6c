#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/VBITeletextDescriptor.h"

namespace orv {

// VBI_teletext_descriptor (0x46): its entries are walked; every coding is allowed, so nothing is
// reported.
class VBITeletextDescriptorRule : public DescriptorRuleFrame<VBITeletextDescriptorRule, VBITeletextDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr std::array<RuleFormat, 0> kFormats{};

    void run(ViolationLog&)
    {
        restart();
        while (descriptor().next()) {
        }
    }
};

}  // namespace orv
