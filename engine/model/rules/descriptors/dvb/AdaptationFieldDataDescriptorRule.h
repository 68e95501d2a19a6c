/*
 * Checks the length byte and the identifier value one after the other, each giving its own row
 * through the shared frame.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/AdaptationFieldDataDescriptor.h"

namespace orv {

// adaptation_field_data_descriptor (0x70): one byte, an identifier of 0 to 4 (an empty descriptor
// reads 0xFF).
class AdaptationFieldDataDescriptorRule
    : public DescriptorRuleFrame<AdaptationFieldDataDescriptorRule, AdaptationFieldDataDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    // The enumerators index kFormats, so both must keep the same order.
    enum Row : size_t { kLength, kReserved };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Adaptation field data descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s adaptation field_data_identifier (0x%02X) reserved"},
    }};

    void run(ViolationLog& log)
    {
        // No return here: an empty descriptor gives both rows, length 0 and then identifier 0xFF,
        // which is above 4.
        if (length() != 1)
            report<kLength>(log, descriptorText(), length());
        const auto identifier = static_cast<uint8_t>(descriptor().getAdaptationFieldDataIdentifier());
        if (identifier > 4)
            report<kReserved>(log, descriptorText(), identifier);
    }
};

}  // namespace orv
