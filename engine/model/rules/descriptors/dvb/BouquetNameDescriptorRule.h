#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/BouquetNameDescriptor.h"

namespace orv {

// bouquet_name_descriptor (0x47): the text checks of the name, and a name that keeps every byte
// of the descriptor. An empty descriptor has no name and gives no row.
class BouquetNameDescriptorRule : public DescriptorRuleFrame<BouquetNameDescriptorRule, BouquetNameDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s bouquet name length (%d) error"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
