#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/TerrestrialDeliverySystemDescriptor.h"

namespace orv {

// terrestrial_delivery_system_descriptor (0x5A): eleven bytes, a centre frequency in band III
// (173 to 230 MHz) or bands IV/V (473 to 851 MHz), and bandwidth, constellation, code rates and
// transmission mode outside their reserved codes. Every field reads 0 in a descriptor too short
// for the whole of it.
class TerrestrialDeliverySystemDescriptorRule
    : public DescriptorRuleFrame<TerrestrialDeliverySystemDescriptorRule, TerrestrialDeliverySystemDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kFrequency, kBandwidth, kConstellation, kCodeRateHp, kCodeRateLp, kTransmissionMode };
    static constexpr std::array<RuleFormat, 7> kFormats{{
        {kDescriptorErrorId, 0, "%s Terrestrial Delivery descriptor length (%d) invalid"},
        {kDescriptorErrorId, 0, "%s Terrestrial Delivery descriptor frequency (%d) invalid"},
        {kDescriptorErrorId, 0, "%s Terrestrial Delivery descriptor bandwidth (%d) reserved"},
        {kDescriptorErrorId, 0, "%s Terrestrial Delivery descriptor constellation (%d) reserved"},
        {kDescriptorErrorId, 0, "%s Terrestrial Delivery descriptor code_rate HP (%d) reserved"},
        {kDescriptorErrorId, 0, "%s Terrestrial Delivery descriptor code_rate LP (%d) reserved"},
        {kDescriptorErrorId, 0, "%s Terrestrial Delivery descriptor transmission_mode (%d) reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
