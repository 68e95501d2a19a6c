#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ContentDescriptor.h"

namespace orv {

// content_descriptor (0x54): the first entry's nibbles only. User-defined content (level 1 0xF)
// needs a private_data_specifier; other pairs must be defined. An empty descriptor reads (0, 0).
class ContentDescriptorRule : public DescriptorRuleFrame<ContentDescriptorRule, ContentDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t { kUserDefinedUnscoped, kUserDefinedIllegalSpecifier, kUndefined };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s content descriptor (0x%02X,0x%02X) without scoping specifier"},
        {kDescriptorErrorId, 0, "%s content descriptor (0x%02X,0x%02X) scoped by illegal specifier (0x%04X)"},
        {kDescriptorErrorId, 0, "%s content descriptor (0x%02X,0x%02X) not defined"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
