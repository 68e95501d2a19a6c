#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/LinkageDescriptor.h"

namespace orv {

// linkage_descriptor (0x4A): a user-defined linkage_type and the private bytes of a type DVB
// reserves need a private_data_specifier; other types must be defined; outside the NIT the linked
// service must be listed in the actual NIT (when one is stored). Fields read 0 in a descriptor
// shorter than seven bytes.
class LinkageDescriptorRule : public DescriptorRuleFrame<LinkageDescriptorRule, LinkageDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t {
        kTypeUnscoped,
        kTypeIllegalSpecifier,
        kTypeUndefined,
        kPrivateBytesUnscoped,
        kPrivateBytesIllegalSpecifier,
        kTargetMissing,
    };
    static constexpr std::array<RuleFormat, 6> kFormats{{
        {"%s.LinkageError", 0, "%s Linkage type (0x%02X) not valid as specifier omitted"},
        {"%s.LinkageError", 0, "%s Linkage type (0x%02X) not valid as illegal specifier (0x%04X)"},
        {"%s.LinkageError", 0, "%s unknown Linkage type (0x%02X) not defined by DVB"},
        {kDescriptorErrorId, 0, "%s Linkage Descriptor private bytes not valid without specifier"},
        {kDescriptorErrorId, 0, "%s Linkage Descriptor private bytes not valid as illegal specifier (0x%04X)"},
        {"%s.LinkageRefError", 0, "%s %s Linkage to service not found (0x%04X/0x%04X/%d)"},
    }};

    void run(ViolationLog& log);

private:
    // True without a stored actual NIT; else whether one of the service_list descriptors of its
    // entry for the linked transport stream lists the linked service.
    bool targetListed() const;
};

}  // namespace orv
