#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x69 PDC_descriptor (EN 300 468): the 20-bit programme_identification_label and its fields.
// Every getter needs L >= 5.
class PDCDescriptor : public DescriptorAccessor {
public:
    explicit PDCDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::PDC, context) {}

    uint32_t getProgrammeIdentificationLabel() const { return field(5, 20, 20); }
    uint8_t getDay() const { return static_cast<uint8_t>(field(5, 20, 5)); }
    uint8_t getMonth() const { return static_cast<uint8_t>(field(5, 25, 4)); }
    uint8_t getHour() const { return static_cast<uint8_t>(field(5, 29, 5)); }
    uint8_t getMinute() const { return static_cast<uint8_t>(field(5, 34, 6)); }
};

}  // namespace orv
