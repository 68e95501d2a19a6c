#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x6C cell_list_descriptor (EN 300 468): entries of 10 bytes (cell_id, cell_latitude,
// cell_longitude, the two extents, subcell_info_loop_length) followed by their subcells. The
// subcells are stepped over, not offered; the walk never goes beyond the descriptor.
class CellListDescriptor : public DescriptorAccessor {
public:
    explicit CellListDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::CellList, context) {}

    bool hasEntry() const { return position_ + 10 <= wholeLength(); }
    // Moves past the entry and its subcells (to the end at most); false (and stays) when no entry
    // is left.
    bool next();
    uint16_t getCellId() const { return static_cast<uint16_t>(entry(0, 16)); }
    // Two's complement, in units of 90 / 2^15 degrees.
    int16_t getCellLatitude() const { return static_cast<int16_t>(entry(16, 16)); }
    // Two's complement, in units of 180 / 2^15 degrees.
    int16_t getCellLongitude() const { return static_cast<int16_t>(entry(32, 16)); }
    uint16_t getCellExtentOfLatitude() const { return static_cast<uint16_t>(entry(48, 12)); }
    uint16_t getCellExtentOfLongitude() const { return static_cast<uint16_t>(entry(60, 12)); }

protected:
    void onAim() override { position_ = 2; }

private:
    uint32_t entry(size_t bitInEntry, unsigned bits) const
    {
        return hasEntry() ? field(0, position_ * 8 + bitInEntry, bits) : 0;
    }

    size_t position_ = 2;
};

}  // namespace orv
