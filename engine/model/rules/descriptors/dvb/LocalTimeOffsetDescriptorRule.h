#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/LocalTimeOffsetDescriptor.h"

namespace orv {

// local_time_offset_descriptor (0x58): whole 13-byte entries; per entry an ISO 3166 country, a
// country_region_id below 61, and, as information, an offset that the next change leaves as it
// is (the row has the TOT's fixed id and wording and no location text, wherever it stands).
class LocalTimeOffsetDescriptorRule
    : public DescriptorRuleFrame<LocalTimeOffsetDescriptorRule, LocalTimeOffsetDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kCountry, kRegion, kNoChange };
    static constexpr std::array<RuleFormat, 4> kFormats{{
        {kDescriptorErrorId, 0, "%s local time offset descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s local time offset descriptor country invalid"},
        {kDescriptorErrorId, 0, "%s local time offset descriptor region id (%d) reserved"},
        {"TOT.NoTimeChange", 3, "TOT local time offset descriptor country (%c%c%c) will not change by receiver"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
