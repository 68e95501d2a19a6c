#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/SatelliteDeliverySystemDescriptor.h"

namespace orv {

// satellite_delivery_system_descriptor (0x43): roll_off 3 is reserved for DVB-S2 (roll_off is only
// read with modulation_system 1), and the descriptor is eleven bytes long.
class SatelliteDeliverySystemDescriptorRule
    : public DescriptorRuleFrame<SatelliteDeliverySystemDescriptorRule, SatelliteDeliverySystemDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t { kRollOff, kLength };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Satellite delivery roll_off (0x%02X) reserved"},
        {kDescriptorErrorId, 0, "%s Satellite delivery descriptor length (%d) illegal"},
    }};

    void run(ViolationLog& log)
    {
        if (descriptor().getRollOff() == 3)
            report<kRollOff>(log, descriptorText(), 3);
        if (length() != 11)
            report<kLength>(log, descriptorText(), length());
    }
};

}  // namespace orv
