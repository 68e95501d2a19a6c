#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"

namespace orv {

// The one check of the multilingual network name (0x5B) and bouquet name (0x5C) descriptors:
// per entry a lower-case language code and the text checks of the name, labelled with the code
// as it stands. Derived gives the text kind and the label (with "%c%c%c" for the code).
template <class Derived, class AccessorType>
class MultilingualNameRuleFrame : public DescriptorRuleFrame<Derived, AccessorType> {
public:
    using DescriptorRuleFrame<Derived, AccessorType>::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kLanguage };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
    }};

    void run(ViolationLog& log)
    {
        this->restart();
        for (; this->descriptor().hasEntry(); this->descriptor().next()) {
            char code[3] = {};
            const int copied = this->descriptor().getLanguage(code);
            if (!this->isLanguage(copied, code))
                this->template report<kLanguage>(log, this->descriptorText());
            this->checkText(log, this->descriptor().getName(), Derived::kTextKind, Derived::kLabel, code);
        }
    }
};

}  // namespace orv
