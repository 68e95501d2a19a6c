#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ContentIdentifierDescriptor.h"

namespace orv {

// content_identifier_descriptor (0x76): per CRID entry a crid_type that DVB defines (the private
// ones need a private_data_specifier), a CRID of at most 64 printable bytes, and a defined
// crid_location. An entry of a reserved location has no defined body: its two rows end the walk.
class ContentIdentifierDescriptorRule
    : public DescriptorRuleFrame<ContentIdentifierDescriptorRule, ContentIdentifierDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kTypeReserved, kPrivateTypeUnscoped, kCridLength, kCridEncoding, kLocationReserved, kLocation };
    static constexpr std::array<RuleFormat, 6> kFormats{{
        {kDescriptorErrorId, 0, "%s CRID type (0x%02X) DVB reserved value"},
        {kDescriptorErrorId, 0, "%s private CRID type (0x%02X) without scoping specifier"},
        {kDescriptorErrorId, 0, "%s CRID data byte length(%d) exceeds STB profile"},
        {kDescriptorErrorId, 0, "%s CRID data byte encoding illegal"},
        {kDescriptorErrorId, 0, "%s CRID location (0x%02X) DVB reserved value"},
        {kDescriptorErrorId, 0, "%s CRID location (0x%X) is reserved"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
