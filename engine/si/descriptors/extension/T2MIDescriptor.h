#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// Extension 0x11 T2MI_descriptor (EN 300 468).
class T2MIDescriptor : public DescriptorAccessor {
public:
    explicit T2MIDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::T2MI, context) {}

    // L >= 6 for these three.
    uint8_t getT2miStreamId() const { return static_cast<uint8_t>(field(6, 29, 3)); }
    uint8_t getNumT2miStreamsMinusOne() const { return static_cast<uint8_t>(field(6, 37, 3)); }
    bool getPcrIscrCommonClockFlag() const { return flag(6, 47); }
    // The bytes from 6 (L - 6 of them); null and 0 when L < 7.
    const uint8_t* getReservedBytes(uint16_t& length) const { return bytesFrom(6, length); }
};

}  // namespace orv
