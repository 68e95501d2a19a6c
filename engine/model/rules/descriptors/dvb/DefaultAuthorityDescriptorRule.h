/*
 * Reports a default authority descriptor that has no bytes, and looks at nothing else in it.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/DefaultAuthorityDescriptor.h"

namespace orv {

// default_authority_descriptor (0x73): not empty.
class DefaultAuthorityDescriptorRule
    : public DescriptorRuleFrame<DefaultAuthorityDescriptorRule, DefaultAuthorityDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kEmpty };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s Default Authority length (%d) is empty"},
    }};

    void run(ViolationLog& log)
    {
        // Only the length decides: a single byte of whatever value passes, and the row therefore
        // always prints 0.
        if (length() == 0)
            report<kEmpty>(log, descriptorText(), 0);
    }
};

}  // namespace orv
