/*
 * Reads the one-byte name identifier right behind the tag and length bytes, hence bit offset 16
 * and a minimum whole length of 3 bytes.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x85 preferred_name_identifier_descriptor (UK D-Book, private_data_specifier 0x233A).
class PreferredNameIdentifierDescriptor : public DescriptorAccessor {
public:
    explicit PreferredNameIdentifierDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::PreferredNameIdentifier, context) {}

    // L >= 3.
    uint8_t getNameId() const { return static_cast<uint8_t>(field(3, 16, 8)); }
};

}  // namespace orv
