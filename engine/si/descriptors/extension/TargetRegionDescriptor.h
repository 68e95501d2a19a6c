#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// Extension 0x09 target_region_descriptor (EN 300 468): country_code, then from byte 6 entries of
// one flag byte (country_code_flag, region_depth), an optional country code and the region codes
// of the depth (1, 2 or 4 bytes for depth 1, 2 or 3). The walk never goes beyond the descriptor.
class TargetRegionDescriptor : public DescriptorAccessor {
public:
    explicit TargetRegionDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::TargetRegion, context) {}

    // Copies the country code of bytes 3 to 5: 0, or -1 when L < 6.
    int getCountry(char* code) const;
    bool hasEntry() const { return position_ + 1 <= wholeLength(); }
    // Moves past the entry (to the end at most); false (and stays) when no entry is left.
    bool next();
    // The entry's country_code_flag.
    bool hasEntryCountry() const { return hasEntry() && field(0, position_ * 8 + 5, 1) != 0; }
    // Copies the entry's country code: 0 when country_code_flag is set and the code fits, else -1.
    int getEntryCountry(char* code) const;
    uint8_t getRegionDepth() const { return hasEntry() ? static_cast<uint8_t>(field(0, position_ * 8 + 6, 2)) : 0; }
    // Each only when the depth holds it and it fits; else 0.
    uint8_t getPrimaryRegionCode() const { return static_cast<uint8_t>(regionCode(1, 0, 8)); }
    uint8_t getSecondaryRegionCode() const { return static_cast<uint8_t>(regionCode(2, 1, 8)); }
    uint16_t getTertiaryRegionCode() const { return static_cast<uint16_t>(regionCode(3, 2, 16)); }

protected:
    void onAim() override { position_ = 6; }

private:
    // The region code that needs depth `minDepth`, at byte `offset` of the codes.
    uint32_t regionCode(uint8_t minDepth, size_t offset, unsigned bits) const;
    size_t codesOffset() const { return position_ + 1 + (hasEntryCountry() ? 3 : 0); }

    size_t position_ = 6;
};

}  // namespace orv
