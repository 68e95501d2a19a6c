/*
 * Reads a list of 16-bit identifiers that starts at byte 2, one every two bytes, and leaves the
 * stepping to the base class.
 */
#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x53 CA_identifier_descriptor (EN 300 468): 2-byte CA_system_ids.
class CAIdentifierDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit CAIdentifierDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::CAIdentifier, context, 2, 2) {}

    uint16_t getCaSystemId() const { return static_cast<uint16_t>(entryField(0, 16)); }
};

}  // namespace orv
