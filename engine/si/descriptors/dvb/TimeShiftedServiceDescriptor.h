/*
 * Reads the one 16-bit service id that follows the tag and length bytes; it keeps no position, and
 * bytes after the id are ignored.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x4C time_shifted_service_descriptor (EN 300 468).
class TimeShiftedServiceDescriptor : public DescriptorAccessor {
public:
    explicit TimeShiftedServiceDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::TimeShiftedService, context) {}

    // L >= 4.
    uint16_t getReferenceServiceId() const { return static_cast<uint16_t>(field(4, 16, 16)); }
};

}  // namespace orv
