#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x7A enhanced_AC-3_descriptor (EN 300 468 Annex D): the eight flags of byte 2 (the optional
// values they announce are not read). Every getter needs L >= 3.
class EnhancedAC3Descriptor : public DescriptorAccessor {
public:
    explicit EnhancedAC3Descriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::EnhancedAC3, context) {}

    bool getComponentTypeFlag() const { return flag(3, 16); }
    bool getBsidFlag() const { return flag(3, 17); }
    bool getMainidFlag() const { return flag(3, 18); }
    bool getAsvcFlag() const { return flag(3, 19); }
    bool getMixinfoexists() const { return flag(3, 20); }
    bool getSubstream1Flag() const { return flag(3, 21); }
    bool getSubstream2Flag() const { return flag(3, 22); }
    bool getSubstream3Flag() const { return flag(3, 23); }
};

}  // namespace orv
