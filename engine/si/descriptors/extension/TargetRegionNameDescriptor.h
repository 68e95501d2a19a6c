#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// Extension 0x0A target_region_name_descriptor (EN 300 468): country_code, ISO_639_language_code,
// then from byte 9 entries of region_depth and region_name_length, the name and the region codes
// (primary for depth 0 and 1, primary and secondary for 2, and the 16-bit tertiary too for 3).
// The walk never goes beyond the descriptor.
class TargetRegionNameDescriptor : public DescriptorAccessor {
public:
    explicit TargetRegionNameDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::TargetRegionName, context) {}

    bool hasEntry() const { return position_ + 2 <= wholeLength(); }
    // Moves past the entry (to the end at most); false (and stays) when no entry is left.
    bool next();
    // Copy bytes 3 to 5 and 6 to 8: 0, or -1 when L < 9.
    int getCountry(char* code) const;
    int getLanguage(char* code) const;
    uint8_t getRegionDepth() const { return hasEntry() ? static_cast<uint8_t>(field(0, position_ * 8, 2)) : 0; }
    // Null when the name is empty or does not fit.
    DvbString* getRegionName() const;
    // Each only when the depth holds it and it fits; else 0.
    uint8_t getPrimaryRegionCode() const { return static_cast<uint8_t>(regionCode(0, 0, 8)); }
    uint8_t getSecondaryRegionCode() const { return static_cast<uint8_t>(regionCode(2, 1, 8)); }
    uint16_t getTertiaryRegionCode() const { return static_cast<uint16_t>(regionCode(3, 2, 16)); }

protected:
    void onAim() override { position_ = 9; }

private:
    size_t nameLength() const { return field(0, position_ * 8 + 2, 6); }
    uint32_t regionCode(uint8_t minDepth, size_t offset, unsigned bits) const;

    size_t position_ = 9;
};

}  // namespace orv
