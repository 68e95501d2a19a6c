/*
 * Checks an HD simulcast channel descriptor in three steps: the byte length, whether an entry can
 * be read, then each entry's channel number. A bad length does not stop the run, an empty list
 * does.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/private/HDSimulcastLogicalChannelDescriptor.h"

namespace orv {

// HD_simulcast_logical_channel_descriptor (0x88 under the UK DTT specifier): whole 4-byte
// entries, at least one, and no entry with channel number 0.
class HDSimulcastLogicalChannelDescriptorRule
    : public DescriptorRuleFrame<HDSimulcastLogicalChannelDescriptorRule, HDSimulcastLogicalChannelDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kEmpty, kZeroChannel };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s HD simulcast LCN descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s HD simulcast LCN descriptor is empty"},
        {kDescriptorErrorId, 0, "%s HD simulcast LCN descriptor assigns Service (%d) undefined LCN (0)"},
    }};

    void run(ViolationLog& log)
    {
        // Length 6 leaves 2 and gives the row; length 0 passes here and is left to kEmpty.
        if (length() % 4 != 0)
            report<kLength>(log, descriptorText(), length());
        // Entries are read through a cursor in the descriptor, so it must be at the start before
        // hasEntry() is asked.
        restart();
        if (!descriptor().hasEntry()) {
            report<kEmpty>(log, descriptorText());
            return;
        }
        for (; descriptor().hasEntry(); descriptor().next())
            if (descriptor().getLogicalChannelNumber() == 0)
                report<kZeroChannel>(log, descriptorText(), descriptor().getServiceId());
    }
};

}  // namespace orv
