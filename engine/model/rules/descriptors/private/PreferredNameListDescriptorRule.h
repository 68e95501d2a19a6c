#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/private/PreferredNameListDescriptor.h"

namespace orv {

// preferred_name_list_descriptor (0x84 under the UK DTT specifier): per language a lower-case
// code, and per name a name_id other than 0 and the text checks of the name.
class PreferredNameListDescriptorRule
    : public DescriptorRuleFrame<PreferredNameListDescriptorRule, PreferredNameListDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kLanguage, kNameId };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
        {kDescriptorErrorId, 0, "%s preferred name_id(%d) not permitted"},
    }};

    void run(ViolationLog& log)
    {
        restart();
        for (; descriptor().hasEntry(); descriptor().next()) {
            char code[3] = {};
            if (!isLanguage(descriptor().getLanguage(code), code))
                report<kLanguage>(log, descriptorText());
            PreferredNameReader* names = descriptor().getNames();
            for (; names != nullptr && names->hasNext(); names->next()) {
                if (names->getNameId() == 0)
                    report<kNameId>(log, descriptorText(), 0);
                checkText(log, names->getName(), kTextPreferredName, "preferred name");
            }
        }
    }
};

}  // namespace orv
