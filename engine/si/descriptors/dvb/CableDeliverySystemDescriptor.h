#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x44 cable_delivery_system_descriptor (EN 300 468). Every getter needs L >= 13.
class CableDeliverySystemDescriptor : public DescriptorAccessor {
public:
    static constexpr size_t kMinLength = 13;

    explicit CableDeliverySystemDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::CableDeliverySystem, context) {}

    // The eight BCD digits as one number, in units of 100 Hz (03460000 = 346.0000 MHz).
    uint32_t getFrequency() const;
    // The same in Hz.
    uint64_t getFrequencyHz() const { return uint64_t{getFrequency()} * 100; }
    uint8_t getFecOuter() const { return static_cast<uint8_t>(field(kMinLength, 60, 4)); }
    uint8_t getModulation() const { return static_cast<uint8_t>(field(kMinLength, 64, 8)); }
    // The seven BCD digits as one number times 10, so in units of 10 symbol/s. EN 300 468 places
    // the decimal point after the third digit of Msymbol/s: 0274500 is 027.4500 Msymbol/s, read
    // here as 2745000 (x 10 symbol/s = 27 450 000 symbol/s).
    uint32_t getSymbolRate() const;
    // The same in symbol/s.
    uint32_t getSymbolRateSymbolsPerSecond() const { return getSymbolRate() * 10; }
    uint8_t getFecInner() const { return static_cast<uint8_t>(field(kMinLength, 100, 4)); }
};

}  // namespace orv
