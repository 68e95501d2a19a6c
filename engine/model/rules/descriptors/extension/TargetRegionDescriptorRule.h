#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/extension/TargetRegionDescriptor.h"

namespace orv {

// target_region_descriptor (0x7F, extension 0x09): an ISO 3166 country code, and one in every
// region entry that carries its own. Region depths and codes are not checked.
class TargetRegionDescriptorRule : public DescriptorRuleFrame<TargetRegionDescriptorRule, TargetRegionDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kCountry };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s target region country code invalid"},
    }};

    void run(ViolationLog& log)
    {
        char country[3] = {};
        if (!isCountry(descriptor().getCountry(country), country))
            report<kCountry>(log, extensionText(0x09));
        restart();
        for (; descriptor().hasEntry(); descriptor().next()) {
            char own[3] = {};
            if (descriptor().hasEntryCountry() && !isCountry(descriptor().getEntryCountry(own), own))
                report<kCountry>(log, extensionText(0x09));
        }
    }
};

}  // namespace orv
