#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/NetworkNameDescriptor.h"

namespace orv {

// network_name_descriptor (0x40): the text checks of the name (an empty descriptor is an empty
// name).
class NetworkNameDescriptorRule : public DescriptorRuleFrame<NetworkNameDescriptorRule, NetworkNameDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr std::array<RuleFormat, 0> kFormats{};

    void run(ViolationLog& log) { checkText(log, descriptor().getNetworkName(), kTextNetworkName, "network name"); }
};

}  // namespace orv
