#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x0F private_data_indicator_descriptor (ISO/IEC 13818-1); the same accessor reads the
// private_data_specifier_descriptor (tag 0x5F, EN 300 468), whose one field has the same place.
class PrivateDataIndicatorDescriptor : public DescriptorAccessor {
public:
    explicit PrivateDataIndicatorDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::PrivateDataIndicator, context) {}

    // private_data_indicator, or private_data_specifier for tag 0x5F.
    uint32_t getPrivateDataIndicator() const;
};

}  // namespace orv
