#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/AACDescriptor.h"

namespace orv {

// AAC_descriptor (0x7C): a defined MPEG-4 audio profile and level (0xFF when empty) and, when
// the descriptor carries an AAC_type, one that the component types of stream_content 0x06
// define (the user-defined ones need a private_data_specifier).
class AACDescriptorRule : public DescriptorRuleFrame<AACDescriptorRule, AACDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kProfile, kTypeReserved, kTypeUnscoped, kTypeIllegalSpecifier };
    static constexpr std::array<RuleFormat, 4> kFormats{{
        {kDescriptorErrorId, 0, "%s profile_and_level(0x%02X) reserved"},
        {kDescriptorErrorId, 0, "%s AAC_type(0x%02X) reserved value"},
        {kDescriptorErrorId, 0, "%s AAC_type (0x%02X) without scoping specifier"},
        {kDescriptorErrorId, 0, "%s AAC_type (0x%02X) scoped by illegal specifier (0x%04X)"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
