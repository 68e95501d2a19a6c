#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x49 country_availability_descriptor (EN 300 468): the flag byte, then 3-byte country codes.
class CountryAvailabilityDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit CountryAvailabilityDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::CountryAvailability, context, 3, 3) {}

    // L >= 3.
    bool getCountryAvailabilityFlag() const { return flag(3, 16); }
    // Copies the entry's country code: 0, or -1 when no entry is left.
    int getCountry(char* code) const { return entryCode(0, code); }
};

}  // namespace orv
