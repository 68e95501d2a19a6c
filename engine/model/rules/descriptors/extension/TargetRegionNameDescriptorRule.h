#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/extension/TargetRegionNameDescriptor.h"

namespace orv {

// target_region_name_descriptor (0x7F, extension 0x0A): an ISO 3166 country code, and per region
// the text checks of its name and a depth other than 0. The rows name the descriptor by its tag
// 0x7F.
class TargetRegionNameDescriptorRule
    : public DescriptorRuleFrame<TargetRegionNameDescriptorRule, TargetRegionNameDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kCountry, kDepth };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s country code invalid"},
        {kDescriptorErrorId, 0, "%s target region name depth(%d) reserved"},
    }};

    void run(ViolationLog& log)
    {
        char country[3] = {};
        if (!isCountry(descriptor().getCountry(country), country))
            report<kCountry>(log, descriptorText());
        restart();
        for (; descriptor().hasEntry(); descriptor().next()) {
            checkText(log, descriptor().getRegionName(), kTextRegionName, "region name");
            if (descriptor().getRegionDepth() == 0)
                report<kDepth>(log, descriptorText(), 0);
        }
    }
};

}  // namespace orv
