#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/private/ShortServiceNameDescriptor.h"

namespace orv {

// short_service_name_descriptor (0x87 under the UK DTT specifier): not empty, and the text checks
// of the name (so an empty descriptor gives its own row and the empty-text row).
class ShortServiceNameDescriptorRule
    : public DescriptorRuleFrame<ShortServiceNameDescriptorRule, ShortServiceNameDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kEmpty };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s short service name descriptor length(%d) is empty"},
    }};

    void run(ViolationLog& log)
    {
        if (length() == 0)
            report<kEmpty>(log, descriptorText(), 0);
        checkText(log, descriptor().getName(), kTextShortServiceName, "short service name");
    }
};

}  // namespace orv
