#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/SubtitlingDescriptor.h"

namespace orv {

// subtitling_descriptor (0x59): not empty, whole 8-byte entries, and per entry a lower-case
// language code and a subtitling_type that the component types of stream_content 0x03 define
// (the user-defined ones need a private_data_specifier).
class SubtitlingDescriptorRule : public DescriptorRuleFrame<SubtitlingDescriptorRule, SubtitlingDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kEmpty, kLength, kLanguage, kTypeReserved, kPrivateUnscoped, kPrivateIllegalSpecifier };
    static constexpr std::array<RuleFormat, 6> kFormats{{
        {kDescriptorErrorId, 0, "%s empty subtitling descriptor"},
        {kDescriptorErrorId, 0, "%s subtitling descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
        {kDescriptorErrorId, 0, "%s subtitling_type(0x%02X) reserved value"},
        {kDescriptorErrorId, 0, "%s Subtitling stream private type (0x%02X) without scoping specifier"},
        {kDescriptorErrorId, 0, "%s Subtitling stream private type (0x%02X) scoped by illegal specifier (0x%04X)"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
