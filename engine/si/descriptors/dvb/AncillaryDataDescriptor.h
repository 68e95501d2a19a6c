/*
 * Reads the single byte after the tag and length, widened to int so that the -1 fallback cannot be
 * confused with a value of 255.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x6B ancillary_data_descriptor (EN 300 468).
class AncillaryDataDescriptor : public DescriptorAccessor {
public:
    explicit AncillaryDataDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::AncillaryData, context) {}

    // -1 when L < 3.
    int getAncillaryDataIdentifier() const { return static_cast<int>(field(3, 16, 8, static_cast<uint32_t>(-1))); }
};

}  // namespace orv
