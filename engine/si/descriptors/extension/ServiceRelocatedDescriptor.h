/*
 * Reads the service's three former identifiers from bytes 3 to 8; the first starts at bit 24, not
 * 16, because the tag extension takes byte 2 after the tag and length.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// Extension 0x0B service_relocated_descriptor (EN 300 468). Every getter needs L >= 9.
class ServiceRelocatedDescriptor : public DescriptorAccessor {
public:
    explicit ServiceRelocatedDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::ServiceRelocated, context) {}

    uint16_t getOldOriginalNetworkId() const { return static_cast<uint16_t>(field(9, 24, 16)); }
    uint16_t getOldTransportStreamId() const { return static_cast<uint16_t>(field(9, 40, 16)); }
    uint16_t getOldServiceId() const { return static_cast<uint16_t>(field(9, 56, 16)); }
};

}  // namespace orv
