#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x7C AAC_descriptor (EN 300 468 Annex H).
class AACDescriptor : public DescriptorAccessor {
public:
    explicit AACDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::AAC, context) {}

    // -1 when L < 3.
    int getProfileAndLevel() const { return static_cast<int>(field(3, 16, 8, static_cast<uint32_t>(-1))); }
    // L >= 4.
    bool getAacTypeFlag() const { return flag(4, 24); }
    // Only when AAC_type_flag is set; -1 otherwise or when L < 5.
    int getAacType() const;
    // The bytes from 4, or from 5 when AAC_type_flag is set; null and 0 when L < 4 or none.
    const uint8_t* getAdditionalInfo(uint16_t& length) const;
};

}  // namespace orv
