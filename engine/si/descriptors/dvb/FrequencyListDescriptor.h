#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x62 frequency_list_descriptor (EN 300 468): coding_type, then 4-byte centre_frequency entries
// from byte 3, coded as coding_type says (1 satellite BCD, 2 cable BCD, 3 terrestrial binary).
class FrequencyListDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit FrequencyListDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::FrequencyList, context, 3, 4) {}

    // The low two bits of byte 2; -1 when L < 3.
    int getCodingType() const { return static_cast<int>(field(3, 22, 2, static_cast<uint32_t>(-1))); }
    // The 32 bits as carried; 0 when no entry is left.
    uint32_t getCentreFrequency() const { return entryField(0, 32); }
};

}  // namespace orv
