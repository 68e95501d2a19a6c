#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x0D copyright_descriptor (ISO/IEC 13818-1).
class CopyRightDescriptor : public DescriptorAccessor {
public:
    explicit CopyRightDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::CopyRight, context) {}

    // L >= 6.
    uint32_t getCopyrightIdentifier() const;
    // additional_copyright_info: bytes 6 to the end; null and 0 unless L > 6.
    const uint8_t* getAdditionalCopyrightInfo(uint16_t& length) const;
};

}  // namespace orv
