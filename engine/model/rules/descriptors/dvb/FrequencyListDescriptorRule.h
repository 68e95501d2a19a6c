#pragma once

#include <array>

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/FrequencyListDescriptor.h"

namespace orv {

// frequency_list_descriptor (0x62): per whole entry a defined coding_type and a centre frequency
// in the terrestrial bands (each entry read as 32 bits in units of 10 Hz whatever the coding
// says); then, once, a frequency that the list repeats (among its first 128 entries).
class FrequencyListDescriptorRule : public DescriptorRuleFrame<FrequencyListDescriptorRule, FrequencyListDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kCodingType, kFrequency, kDuplicate };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s Coding_type(%d) not defined"},
        {kDescriptorErrorId, 0, "%s centre frequency (%d) invalid"},
        {kDescriptorErrorId, 0, "%s Frequency List Descriptor has duplicated frequencies"},
    }};

    void run(ViolationLog& log);

private:
    static constexpr size_t kMaxFrequencies = 128;

    // Whether a stored non-zero frequency occurs twice among the first 128.
    bool hasDuplicate();

    size_t count_ = 0;
    std::array<uint32_t, kMaxFrequencies> frequencies_{};
};

}  // namespace orv
