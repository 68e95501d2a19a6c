#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/ISO639LanguageDescriptor.h"

namespace orv {

// ISO_639_language_descriptor (0x0A): every whole entry's language code is three lower-case
// letters. A trailing partial entry is not examined; audio_type is not checked.
class ISO639LanguageDescriptorRule
    : public DescriptorRuleFrame<ISO639LanguageDescriptorRule, ISO639LanguageDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kLanguage };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
