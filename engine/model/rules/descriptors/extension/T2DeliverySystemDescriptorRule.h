#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/extension/T2DeliverySystemDescriptor.h"

namespace orv {

// T2_delivery_system_descriptor (0x7F, extension 0x04): at least plp_id and T2_system_id; when
// the transmission parameters follow, SISO/MISO, bandwidth, guard interval and transmission mode
// outside their reserved codes (each reads 0 when the descriptor is too short for them). The rows
// name the descriptor by its tag 0x7F.
class T2DeliverySystemDescriptorRule
    : public DescriptorRuleFrame<T2DeliverySystemDescriptorRule, T2DeliverySystemDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kSisoMiso, kBandwidth, kGuardInterval, kTransmissionMode };
    static constexpr std::array<RuleFormat, 5> kFormats{{
        {kDescriptorErrorId, 0, "%s T2 Delivery descriptor length (%d) invalid"},
        {kDescriptorErrorId, 0, "%s SISO-MISO (%d) reserved value"},
        {kDescriptorErrorId, 0, "%s bandwidth (%d) reserved value"},
        {kDescriptorErrorId, 0, "%s guard_interval (%d) reserved value"},
        {kDescriptorErrorId, 0, "%s transmission_mode (%d) reserved value"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
