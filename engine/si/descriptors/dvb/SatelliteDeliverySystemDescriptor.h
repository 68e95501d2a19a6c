#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x43 satellite_delivery_system_descriptor (EN 300 468). Every getter needs L >= 13.
class SatelliteDeliverySystemDescriptor : public DescriptorAccessor {
public:
    static constexpr size_t kMinLength = 13;

    explicit SatelliteDeliverySystemDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::SatelliteDeliverySystem, context) {}

    // The eight BCD digits as one number, in units of 10 kHz (01174950 = 11.74950 GHz).
    uint32_t getFrequency() const;
    // The same in Hz.
    uint64_t getFrequencyHz() const { return uint64_t{getFrequency()} * 10000; }
    // Four BCD digits, in units of 0.1 degree (0192 = 19.2 degrees).
    uint16_t getOrbitalPosition() const;
    bool getWestEastFlag() const { return flag(kMinLength, 64); }
    uint8_t getPolarization() const { return static_cast<uint8_t>(field(kMinLength, 65, 2)); }
    // Only for modulation_system 1 (DVB-S2); otherwise 0.
    uint8_t getRollOff() const;
    uint8_t getModulationSystem() const { return static_cast<uint8_t>(field(kMinLength, 69, 1)); }
    uint8_t getModulationType() const { return static_cast<uint8_t>(field(kMinLength, 70, 2)); }
    // The seven BCD digits as one number, in units of 100 symbol/s: EN 300 468 places the decimal
    // point after the third digit of Msymbol/s, so 0275000 = 27.5000 Msymbol/s = 275000.
    uint32_t getSymbolRate() const;
    // The same in symbol/s.
    uint32_t getSymbolRateSymbolsPerSecond() const { return getSymbolRate() * 100; }
    uint8_t getFecInner() const { return static_cast<uint8_t>(field(kMinLength, 100, 4)); }
};

}  // namespace orv
