#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/extension/NetworkChangeNotifyDescriptor.h"

namespace orv {

// network_change_notify_descriptor (0x7F, extension 0x07): per change of every cell whose changes
// all lie inside the descriptor, a duration below 12 hours and a receiver category and change
// type that are not reserved.
class NetworkChangeNotifyDescriptorRule
    : public DescriptorRuleFrame<NetworkChangeNotifyDescriptorRule, NetworkChangeNotifyDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kDuration, kReceiverCategory, kChangeType };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s cell Id (0x%04X) network change ID (%d) duration is invalid"},
        {kDescriptorErrorId, 0, "%s cell Id (0x%04X) network change ID (%d) receiver category (%d) reserved"},
        {kDescriptorErrorId, 0, "%s cell Id (0x%04X) network change ID (%d) change type (%d) reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
