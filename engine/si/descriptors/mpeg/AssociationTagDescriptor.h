#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x14 association_tag_descriptor (ISO/IEC 13818-6).
class AssociationTagDescriptor : public DescriptorAccessor {
public:
    explicit AssociationTagDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::AssociationTag, context) {}

    // L >= 7.
    uint16_t getAssociationTag() const;
    uint16_t getUse() const;
    // The selector bytes from byte 7; length is selector_length (byte 6) whenever that byte is
    // there, also when the selector does not fit and the result is null.
    const uint8_t* getSelector(uint16_t& length) const;
};

}  // namespace orv
