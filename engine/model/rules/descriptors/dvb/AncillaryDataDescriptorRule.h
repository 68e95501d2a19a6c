/*
 * Tests that the descriptor is one byte long and that the top bit of its identifier is clear,
 * reporting each failure as a row of its own.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/AncillaryDataDescriptor.h"

namespace orv {

// ancillary_data_descriptor (0x6B): one byte, whose bit 7 is reserved (an empty descriptor reads
// the identifier 0xFF).
class AncillaryDataDescriptorRule : public DescriptorRuleFrame<AncillaryDataDescriptorRule, AncillaryDataDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    // Each enumerator is the index of its row in kFormats, so a new row goes at the same place in
    // both.
    enum Row : size_t { kLength, kReservedBit };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Ancillary descriptor length (%d) invalid"},
        {kDescriptorErrorId, 0, "%s ancillary_data_identifier (0x%02X) reserved"},
    }};

    void run(ViolationLog& log)
    {
        if (length() != 1)
            report<kLength>(log, descriptorText(), length());
        const auto identifier = static_cast<uint8_t>(descriptor().getAncillaryDataIdentifier());
        // 0x7F passes and 0x80 is reported; so is the 0xFF of an empty descriptor, after its
        // length row.
        if ((identifier & 0x80) != 0)
            report<kReservedBit>(log, descriptorText(), identifier);
    }
};

}  // namespace orv
