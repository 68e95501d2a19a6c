#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x05 registration_descriptor (ISO/IEC 13818-1).
class RegistrationDescriptor : public DescriptorAccessor {
public:
    explicit RegistrationDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::Registration, context) {}

    // L >= 6.
    uint32_t getFormatIdentifier() const;
    // The L - 6 bytes after the format_identifier; null and 0 when there are none.
    const uint8_t* getAdditionalIdentificationInfo(uint16_t& length) const;
};

}  // namespace orv
