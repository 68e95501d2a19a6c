#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ApplicationSignallingDescriptor.h"

namespace orv {

// application_signalling_descriptor (0x6F): per whole entry an application_type other than 0,
// and whole 3-byte entries only.
class ApplicationSignallingDescriptorRule
    : public DescriptorRuleFrame<ApplicationSignallingDescriptorRule, ApplicationSignallingDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kType, kLength };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Application type (0x%04X) reserved"},
        {kDescriptorErrorId, 0, "%s Application Signalling descriptor length (%d) invalid"},
    }};

    void run(ViolationLog& log)
    {
        int entries = 0;
        restart();
        for (; descriptor().hasEntry(); descriptor().next(), ++entries) {
            const uint16_t type = descriptor().getApplicationType();
            // application_type takes 15 bits: only 0 lies outside 1 to 0x7FFF.
            if (registry() != nullptr && !registry()->isValidNetworkId(type))
                report<kType>(log, descriptorText(), type);
        }
        if (length() != 3 * entries)
            report<kLength>(log, descriptorText(), length());
    }
};

}  // namespace orv
