/*
 * Reads three 16-bit identifiers from the current entry of a fixed-size loop, which the base class
 * walks with hasEntry and next.
 */
#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x4B NVOD_reference_descriptor (EN 300 468): 6-byte entries.
class NVODReferenceDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit NVODReferenceDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::NVODReference, context, 2, 6) {}

    // As with the two below, 0 may mean no entry is left, so ask hasEntry first.
    uint16_t getTransportStreamId() const { return static_cast<uint16_t>(entryField(0, 16)); }
    uint16_t getOriginalNetworkId() const { return static_cast<uint16_t>(entryField(16, 16)); }
    uint16_t getServiceId() const { return static_cast<uint16_t>(entryField(32, 16)); }
};

}  // namespace orv
