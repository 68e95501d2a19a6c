/*
 * Accessor for the adaptation field data descriptor, which exposes its single identifier byte.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x70 adaptation_field_data_descriptor (EN 300 468).
class AdaptationFieldDataDescriptor : public DescriptorAccessor {
public:
    explicit AdaptationFieldDataDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::AdaptationFieldData, context) {}

    // -1 when L < 3.
    int getAdaptationFieldDataIdentifier() const
    {
        // The byte's own values are 0 to 255, so -1 can only mean absent.
        return static_cast<int>(field(3, 16, 8, static_cast<uint32_t>(-1)));
    }
};

}  // namespace orv
