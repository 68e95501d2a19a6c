#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ServiceDescriptor.h"

namespace orv {

// service_descriptor (0x48): the service_type (user-defined types need a specifier, others must
// be defined), the text checks of the provider and service names, and a descriptor_length that
// the two names account for ("{table}.LongName"). A name that runs past the descriptor is absent
// and counts 0 bytes.
class ServiceDescriptorRule : public DescriptorRuleFrame<ServiceDescriptorRule, ServiceDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kPrivateUnscoped, kPrivateIllegalSpecifier, kReserved, kLength };
    static constexpr std::array<RuleFormat, 4> kFormats{{
        {kDescriptorErrorId, 0, "%s private service type (0x%02X) without scoping specifier"},
        {kDescriptorErrorId, 0, "%s private service type (0x%02X) scoped by illegal specifier (0x%04X)"},
        {kDescriptorErrorId, 0, "%s unknown service type (0x%02X) DVB reserved"},
        {"%s.LongName", 0, "%s service descriptor length (%d) error"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
