#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x55 parental_rating_descriptor (EN 300 468): 4-byte entries of country_code and rating.
class ParentalRatingDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit ParentalRatingDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::ParentalRating, context, 2, 4) {}

    // Copies the entry's country code: 0, or -1 when no entry is left.
    int getCountry(char* code) const { return entryCode(0, code); }
    uint8_t getRating() const { return static_cast<uint8_t>(entryField(24, 8)); }
};

}  // namespace orv
