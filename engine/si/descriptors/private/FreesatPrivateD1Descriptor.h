#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0xD1 Freesat private descriptor (private_data_specifier "FSAT" or "FREI"): 1-byte entries.
class FreesatPrivateD1Descriptor : public FixedEntryLoopDescriptor {
public:
    explicit FreesatPrivateD1Descriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::FreesatPrivateD1, context, 2, 1) {}

    uint8_t getByte() const { return static_cast<uint8_t>(entryField(0, 8)); }
};

}  // namespace orv
