#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ParentalRatingDescriptor.h"

namespace orv {

// parental_rating_descriptor (0x55): per entry a defined rating (0 is undefined; 0x10 and above
// are broadcaster-defined and need a private_data_specifier, any specifier will do) and an
// ISO 3166 country code.
class ParentalRatingDescriptorRule
    : public DescriptorRuleFrame<ParentalRatingDescriptorRule, ParentalRatingDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kUndefined, kPrivateUnscoped, kCountry };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s Parental rating (0x%02X) undefined"},
        {kDescriptorErrorId, 0, "%s Parental rating (0x%02X) private without scoping specifier"},
        {kDescriptorErrorId, 0, "%s Parental rating descriptor country code invalid"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
