#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ServiceListDescriptor.h"

namespace orv {

// service_list_descriptor (0x41): per entry, a user-defined service_type (0x80 to 0xFE) needs a
// private_data_specifier; any other type must be one EN 300 468 defines.
class ServiceListDescriptorRule : public DescriptorRuleFrame<ServiceListDescriptorRule, ServiceListDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kPrivateUnscoped, kPrivateIllegalSpecifier, kReserved };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s unknown private service type (0x%02X) without scoping specifier"},
        {kDescriptorErrorId, 0, "%s unknown private service type (0x%02X) scoped by illegal specifier (0x%04X)"},
        {kDescriptorErrorId, 0, "%s has service type (0x%02x) DVB reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
