#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/VBIDataDescriptor.h"

namespace orv {

// VBI_data_descriptor (0x45): at least one whole entry; per entry a data_service_id of 1 to 7,
// and for the services carried on lines a line_offset of 0 or 7 to 22 on each line.
class VBIDataDescriptorRule : public DescriptorRuleFrame<VBIDataDescriptorRule, VBIDataDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t { kEmpty, kDataServiceId, kLineOffset };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s VBI data descriptor is empty"},
        {kDescriptorErrorId, 0, "%s VBI data descriptor data_service_id (%d) invalid"},
        {kDescriptorErrorId, 0, "%s VBI data descriptor line_offset (%d) invalid"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
