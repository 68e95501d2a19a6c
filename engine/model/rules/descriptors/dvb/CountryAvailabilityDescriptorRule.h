#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/CountryAvailabilityDescriptor.h"

namespace orv {

// country_availability_descriptor (0x49): the flag byte and at least one whole country code, and
// each whole code three upper-case letters.
class CountryAvailabilityDescriptorRule
    : public DescriptorRuleFrame<CountryAvailabilityDescriptorRule, CountryAvailabilityDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kCountry };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Country availability descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s Country availability descriptor country invalid"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
