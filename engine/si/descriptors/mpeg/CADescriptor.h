#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x09 CA_descriptor (ISO/IEC 13818-1).
class CADescriptor : public DescriptorAccessor {
public:
    static constexpr uint16_t kAbsent = 65535;

    explicit CADescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::CA, context) {}

    // L >= 6; 65535 otherwise.
    uint16_t getCaSystemId() const;
    uint16_t getCaPid() const;
    // private_data_byte: bytes 6 to the end (L >= 7).
    const uint8_t* getPrivateDataBytes(uint16_t& length) const;
};

}  // namespace orv
