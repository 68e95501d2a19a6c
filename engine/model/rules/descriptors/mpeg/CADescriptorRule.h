#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"

namespace orv {

// CA_descriptor (0x09): its length, a CA_PID in the reserved PID range (EMM in the CAT, ECM
// elsewhere), a CA_system_ID that the stored CAT does not announce, and one that is not allocated.
// A descriptor too short for its fields is checked with their defaults (0xFFFF).
class CADescriptorRule : public DescriptorRuleFrame<CADescriptorRule, CADescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kEmmPidReserved, kEcmPidReserved, kNotInCat, kSystemReserved };
    static constexpr std::array<RuleFormat, 5> kFormats{{
        {kDescriptorErrorId, 0, "%s CA_descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s CA_PID (0x%04X) EMM is reserved PID"},
        {kDescriptorErrorId, 0, "%s CA_PID (0x%04X) ECM is reserved PID"},
        {kDescriptorErrorId, 0, "%s CA_system_ID (0x%04X) not listed in CAT"},
        {kDescriptorErrorId, 0, "%s CA Identifier (0x%04X) reserved"},
    }};

    void run(ViolationLog& log);

private:
    // True without a store or a stored CAT; else whether one of the CAT's CA descriptors carries
    // the CA_system_ID.
    bool catListsSystem(uint16_t caSystemId) const;
};

}  // namespace orv
