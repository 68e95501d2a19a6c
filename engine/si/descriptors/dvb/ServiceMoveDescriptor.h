/*
 * Reads the three identifiers of the service's new place, each 16 bits at a fixed bit offset
 * counted from the descriptor tag, so offset 16 is the first bit after the tag and length bytes.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x60 service_move_descriptor (EN 300 468). Every getter needs L >= 8.
class ServiceMoveDescriptor : public DescriptorAccessor {
public:
    explicit ServiceMoveDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::ServiceMove, context) {}

    uint16_t getNewOriginalNetworkId() const { return static_cast<uint16_t>(field(8, 16, 16)); }
    uint16_t getNewTransportStreamId() const { return static_cast<uint16_t>(field(8, 32, 16)); }
    uint16_t getNewServiceId() const { return static_cast<uint16_t>(field(8, 48, 16)); }
};

}  // namespace orv
