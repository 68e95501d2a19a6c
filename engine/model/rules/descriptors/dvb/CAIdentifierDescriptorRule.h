/*
 * Declares the check of a list of CA_system_ids against the registry, with one row format for all
 * of them.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/CAIdentifierDescriptor.h"

namespace orv {

// CA_identifier_descriptor (0x53): every whole CA_system_id is an allocated one.
class CAIdentifierDescriptorRule : public DescriptorRuleFrame<CAIdentifierDescriptorRule, CAIdentifierDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    // With either one missing, check() returns before run(), which therefore uses the registry
    // without testing it.
    static constexpr uint8_t kNeeds = kNeedsRegistry | kNeedsStore;
    enum Row : size_t { kReserved };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s CA Identifier (0x%04X) reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
