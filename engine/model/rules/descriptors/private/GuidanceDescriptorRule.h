#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/private/GuidanceDescriptor.h"

namespace orv {

// guidance_descriptor (0x89 under the UK DTT specifier): a guidance_type of 0 or 1 (0xFF when
// empty), then a lower-case language code (a descriptor too short to hold one gives no language
// row) and the text checks of the guidance text.
class GuidanceDescriptorRule : public DescriptorRuleFrame<GuidanceDescriptorRule, GuidanceDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kType, kLanguage };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s guidance_type (%d) reserved"},
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
    }};

    void run(ViolationLog& log)
    {
        const int type = descriptor().getGuidanceType() < 0 ? 0xFF : descriptor().getGuidanceType();
        if (type > 1) {
            report<kType>(log, descriptorText(), type);
            return;
        }
        char code[3] = {};
        const int copied = descriptor().getLanguage(code);
        if (registry() != nullptr && copied == 0 && !isLanguage(copied, code))
            report<kLanguage>(log, descriptorText());
        checkText(log, descriptor().getText(), kTextGuidanceText, "guidance");
    }
};

}  // namespace orv
