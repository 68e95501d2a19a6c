#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/DataBroadcastDescriptor.h"

namespace orv {

// data_broadcast_descriptor (0x64): an allocated data_broadcast_id, a lower-case language code
// (a descriptor too short to hold one gives no language row), the text checks of the text and a
// descriptor_length that the selector and the text account for (a selector that does not fit
// counts 0).
class DataBroadcastDescriptorRule : public DescriptorRuleFrame<DataBroadcastDescriptorRule, DataBroadcastDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t { kReservedId, kLanguage, kLength };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s data_broadcast_id(0x%04X) DVB reserved"},
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
        {kDescriptorErrorId, 0, "%s data broadcast descriptor length(%d) invalid"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
