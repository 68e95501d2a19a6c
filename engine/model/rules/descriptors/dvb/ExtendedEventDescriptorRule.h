#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ExtendedEventDescriptor.h"

namespace orv {

// extended_event_descriptor (0x4E): descriptor_number not above last_descriptor_number, a
// lower-case language code, the text checks of every item and of the text, and a
// descriptor_length that the items and the text account for. A descriptor too short to hold its
// language code gives no language row.
class ExtendedEventDescriptorRule : public DescriptorRuleFrame<ExtendedEventDescriptorRule, ExtendedEventDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t { kNumber, kLanguage, kLength };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s Extended Event descriptor number (%d) invalid"},
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
        {kDescriptorErrorId, 0, "%s Extended event length (%d) invalid"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
