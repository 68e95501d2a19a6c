#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/TeletextDescriptor.h"

namespace orv {

// teletext_descriptor (0x56): at least one page; per page a lower-case language code and a
// teletext_type of 1 to 5.
class TeletextDescriptorRule : public DescriptorRuleFrame<TeletextDescriptorRule, TeletextDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kEmpty, kLanguage, kType };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s teletext descriptor 0 services"},
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
        {kDescriptorErrorId, 0, "%s Teletext descriptor teletext_type(%d) reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
