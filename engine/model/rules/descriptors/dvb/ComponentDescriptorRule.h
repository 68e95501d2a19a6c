#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ComponentDescriptor.h"

namespace orv {

// component_descriptor (0x50): a user-defined stream_content or component_type needs a
// private_data_specifier, a reserved component_type is reported, the text is checked, and in an
// event of the actual transport stream the component's stream in the stored PMT of the service
// must carry the stream_type its stream_content announces. Fields read 0 in a descriptor shorter
// than six bytes; the language code is not checked.
class ComponentDescriptorRule : public DescriptorRuleFrame<ComponentDescriptorRule, ComponentDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t {
        kContentUnscoped,
        kContentIllegalSpecifier,
        kTypeReserved,
        kTypeUnscoped,
        kTypeIllegalSpecifier,
        kStreamType,
    };
    static constexpr std::array<RuleFormat, 6> kFormats{{
        {kDescriptorErrorId, 0, "%s private stream content (0x%02X) without scoping specifier"},
        {kDescriptorErrorId, 0, "%s private stream content (0x%02X) scoped by illegal specifier (0x%04X)"},
        {kDescriptorErrorId, 0, "%s component_type (0x%02X,0x%02X) DVB reserved value"},
        {kDescriptorErrorId, 0, "%s component_type (0x%02X,0x%02X) without scoping specifier"},
        {kDescriptorErrorId, 0, "%s component_type (0x%02X,0x%02X) scoped by illegal specifier (0x%04X)"},
        {kDescriptorErrorId, 0, "%s component_descriptor tag(%d) different type to current programme PMT (0x%02X)"},
    }};

    void run(ViolationLog& log);

private:
    // The PMT test: the stream_type of the PMT stream carrying the component_tag when it differs
    // from what stream_content requires; -1 when the test passes or does not run.
    int mismatchedStreamType(uint8_t streamContent, uint8_t componentTag) const;
};

}  // namespace orv
