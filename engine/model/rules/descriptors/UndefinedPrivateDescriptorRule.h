#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"

namespace orv {

// A user-private descriptor under a specifier whose receiver profile defines no such tag.
class UndefinedPrivateDescriptorRule : public DescriptorRuleFrame<UndefinedPrivateDescriptorRule, DescriptorAccessor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s private descriptor (0x%02X) is not defined by STB profile"},
    }};

    void run(ViolationLog& log) { report<0>(log, descriptorText(), tag()); }
};

}  // namespace orv
