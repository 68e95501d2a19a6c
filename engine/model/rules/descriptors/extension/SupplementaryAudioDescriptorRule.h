#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/extension/SupplementaryAudioDescriptor.h"

namespace orv {

// supplementary_audio_descriptor (0x7F, extension 0x06): an editorial_classification that is not
// reserved (4 to 16; 17 and above are user defined) and room for the flags byte and, when
// announced, the language code.
class SupplementaryAudioDescriptorRule
    : public DescriptorRuleFrame<SupplementaryAudioDescriptorRule, SupplementaryAudioDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kEditorial, kLength };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s supplementary audio descriptor editorial(%d) reserved"},
        {kDescriptorErrorId, 0, "%s supplementary audio descriptor length(%d) invalid"},
    }};

    void run(ViolationLog& log)
    {
        const uint8_t editorial = descriptor().getEditorialClassification();
        if (editorial >= 4 && editorial <= 16)
            report<kEditorial>(log, extensionText(0x06), editorial);
        if (length() < 2 || (descriptor().getLanguageCodePresent() && length() < 5))
            report<kLength>(log, extensionText(0x06), length());
    }
};

}  // namespace orv
