#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/AC3Descriptor.h"

namespace orv {

// AC-3_descriptor (0x6A): its length is the flag byte, one byte per set flag and the additional
// info after them; flags announcing more bytes than the descriptor holds, or no flag byte at
// all, give the length row.
class AC3DescriptorRule : public DescriptorRuleFrame<AC3DescriptorRule, AC3Descriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t { kLength };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s AC-3 descriptor length (%d) invalid"},
    }};

    void run(ViolationLog& log)
    {
        const int flags = descriptor().getComponentTypeFlag() + descriptor().getBsidFlag() +
                          descriptor().getMainidFlag() + descriptor().getAsvcFlag();
        uint16_t additional = 0;
        descriptor().getAdditionalInfo(additional);
        if (length() != 1 + flags + additional)
            report<kLength>(log, descriptorText(), length());
    }
};

}  // namespace orv
