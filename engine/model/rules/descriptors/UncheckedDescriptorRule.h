#pragma once

#include "engine/model/rules/DescriptorRule.h"

namespace orv {

// The rule of descriptors that are recognised but have nothing to check (NVOD_reference 0x4B,
// URI_linkage extension 0x13).
class UncheckedDescriptorRule : public DescriptorRule {
public:
    using DescriptorRule::DescriptorRule;
    int32_t check(ViolationLog*) override { return 0; }
};

}  // namespace orv
