#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/private/ServiceAttributeDescriptor.h"

namespace orv {

// service_attribute_descriptor (0x86 under the UK DTT specifier): not empty, and whole 3-byte
// entries. The flags are not checked.
class ServiceAttributeDescriptorRule
    : public DescriptorRuleFrame<ServiceAttributeDescriptorRule, ServiceAttributeDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kEmpty, kLength };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s service attribute descriptor is empty"},
        {kDescriptorErrorId, 0, "%s service attribute descriptor length (%d) illegal"},
    }};

    void run(ViolationLog& log)
    {
        if (length() == 0)
            report<kEmpty>(log, descriptorText());
        else if (length() % 3 != 0)
            report<kLength>(log, descriptorText(), length());
    }
};

}  // namespace orv
