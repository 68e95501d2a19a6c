#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x6F application_signalling_descriptor (EN 300 468, TS 102 809): 3-byte entries of
// application_type and AIT_version_number.
class ApplicationSignallingDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit ApplicationSignallingDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::ApplicationSignalling, context, 2, 3) {}

    // 15 bits.
    uint16_t getApplicationType() const { return static_cast<uint16_t>(entryField(1, 15)); }
    // 5 bits.
    uint8_t getAitVersionNumber() const { return static_cast<uint8_t>(entryField(19, 5)); }
};

}  // namespace orv
