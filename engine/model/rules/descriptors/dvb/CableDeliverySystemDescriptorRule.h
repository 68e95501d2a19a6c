#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/CableDeliverySystemDescriptor.h"

namespace orv {

// cable_delivery_system_descriptor (0x44): a frequency from 7 to 1000 MHz, FEC_outer,
// modulation and FEC_inner outside their reserved codes, and eleven bytes. Every field reads 0 in
// a descriptor too short for the whole of it.
class CableDeliverySystemDescriptorRule
    : public DescriptorRuleFrame<CableDeliverySystemDescriptorRule, CableDeliverySystemDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t { kFrequency, kFecOuter, kModulation, kFecInner, kLength };
    static constexpr std::array<RuleFormat, 5> kFormats{{
        {kDescriptorErrorId, 0, "%s Cable Delivery descriptor frequency (%d) invalid"},
        {kDescriptorErrorId, 0, "%s Cable delivery fec_outer (0x%02X) reserved"},
        {kDescriptorErrorId, 0, "%s Cable delivery modulation (0x%02X) reserved"},
        {kDescriptorErrorId, 0, "%s Cable delivery fec_inner (0x%02X) reserved"},
        {kDescriptorErrorId, 0, "%s Cable delivery descriptor length (%d) illegal"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
