#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x73 default_authority_descriptor (EN 300 468, TS 102 323).
class DefaultAuthorityDescriptor : public DescriptorAccessor {
public:
    explicit DefaultAuthorityDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::DefaultAuthority, context) {}

    // The default_authority bytes from byte 2 (L - 2 of them); null and 0 unless L > 2.
    const uint8_t* getDefaultAuthority(uint16_t& length) const { return bytesFrom(2, length); }
};

}  // namespace orv
