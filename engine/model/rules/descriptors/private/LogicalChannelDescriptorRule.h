#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"

namespace orv {

// logical_channel_descriptor (0x83): at least one whole entry, and no entry with channel number
// 0 (which a receiver cannot place in its channel list). Its rows keep the NIT's ids in whatever
// table it stands. visible_service_flag is not checked; a trailing partial entry is ignored.
class LogicalChannelDescriptorRule : public DescriptorRuleFrame<LogicalChannelDescriptorRule, LogicalChannelDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kEmpty, kZeroChannels };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {"NIT.InactiveMultiplex", 0, "%s multiplex LCN descriptor has 0 services"},
        {"NIT.LCNAssignment", 0, "%s contains %d undefined (zero) LCNs"},
    }};

    void run(ViolationLog& log)
    {
        restart();
        if (!descriptor().hasEntry()) {
            report<kEmpty>(log, loopText());
            return;
        }
        int zeroChannels = 0;
        for (; descriptor().hasEntry(); descriptor().next())
            zeroChannels += descriptor().getLogicalChannelNumber() == 0 ? 1 : 0;
        if (zeroChannels != 0)
            report<kZeroChannels>(log, loopText(), zeroChannels);
    }
};

}  // namespace orv
