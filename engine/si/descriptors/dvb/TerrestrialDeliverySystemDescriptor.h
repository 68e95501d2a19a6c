/*
 * Reads terrestrial tuning parameters from fixed bit offsets counted from the descriptor tag.
 * Every getter goes through the same minimum length. Apart from the centre frequency, which is
 * also offered in Hz and widened to 64 bits before the multiplication, the values are returned as
 * the raw codes of the descriptor.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x5A terrestrial_delivery_system_descriptor (EN 300 468). Every getter needs L >= 13.
class TerrestrialDeliverySystemDescriptor : public DescriptorAccessor {
public:
    // Two header bytes and eleven body bytes; a shorter descriptor fails every getter, even one
    // whose own bits are there.
    static constexpr size_t kMinLength = 13;

    explicit TerrestrialDeliverySystemDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::TerrestrialDeliverySystem, context) {}

    // Binary, in units of 10 Hz.
    uint32_t getCentreFrequency() const { return field(kMinLength, 16, 32); }
    // The same in Hz.
    uint64_t getCentreFrequencyHz() const { return uint64_t{getCentreFrequency()} * 10; }
    // Byte 6 starts at bit 48; its last two bits, 54 and 55, have no getter, so the constellation
    // starts at 56.
    uint8_t getBandwidth() const { return bits(48, 3); }
    uint8_t getPriority() const { return bits(51, 1); }
    uint8_t getTimeSlicingIndicator() const { return bits(52, 1); }
    uint8_t getMpeFecIndicator() const { return bits(53, 1); }
    uint8_t getConstellation() const { return bits(56, 2); }
    uint8_t getHierarchyInformation() const { return bits(58, 3); }
    uint8_t getCodeRateHpStream() const { return bits(61, 3); }
    uint8_t getCodeRateLpStream() const { return bits(64, 3); }
    uint8_t getGuardInterval() const { return bits(67, 2); }
    uint8_t getTransmissionMode() const { return bits(69, 2); }
    bool getOtherFrequencyFlag() const { return bits(71, 1) != 0; }

private:
    // The count must not exceed 8, since the result is narrowed to one byte.
    uint8_t bits(size_t bitOffset, unsigned count) const
    {
        return static_cast<uint8_t>(field(kMinLength, bitOffset, count));
    }
};

}  // namespace orv
