#pragma once

#include "engine/model/rules/DescriptorRule.h"

namespace orv {

// A user-private descriptor under a specifier whose receiver profile defines no such tag.
class UndefinedPrivateDescriptorRule : public DescriptorRule {
public:
    using DescriptorRule::DescriptorRule;
    // One "{table}.DescriptorError" (severity 0): "... private descriptor (0x%02X) is not defined
    // by STB profile".
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
