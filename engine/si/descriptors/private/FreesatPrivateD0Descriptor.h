#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0xD0 Freesat private descriptor (private_data_specifier "FSAT" or "FREI"): 2-byte entries.
class FreesatPrivateD0Descriptor : public FixedEntryLoopDescriptor {
public:
    explicit FreesatPrivateD0Descriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::FreesatPrivateD0, context, 2, 2) {}

    uint8_t getFirstByte() const { return static_cast<uint8_t>(entryField(0, 8)); }
    uint8_t getSecondByte() const { return static_cast<uint8_t>(entryField(8, 8)); }
};

}  // namespace orv
