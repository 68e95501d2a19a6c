#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/PDCDescriptor.h"

namespace orv {

// PDC_descriptor (0x69): three bytes long, and a programme identification label that is a date
// and time (day 1 to 31, month 1 to 12, hour 0 to 23, minute 0 to 59). The label reads 0 in a
// descriptor too short for it.
class PDCDescriptorRule : public DescriptorRuleFrame<PDCDescriptorRule, PDCDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kLabel };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s PDC descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s PIL label (%d/%d %02d:%02d) invalid"},
    }};

    void run(ViolationLog& log)
    {
        if (length() != 3)
            report<kLength>(log, descriptorText(), length());
        const uint8_t day = descriptor().getDay();
        const uint8_t month = descriptor().getMonth();
        const uint8_t hour = descriptor().getHour();
        const uint8_t minute = descriptor().getMinute();
        if (day == 0 || month == 0 || month > 12 || hour > 23 || minute > 59)
            report<kLabel>(log, descriptorText(), day, month, hour, minute);
    }
};

}  // namespace orv
