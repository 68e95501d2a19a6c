#pragma once

#include "engine/si/descriptors/dvb/CellLoopDescriptor.h"

namespace orv {

// 0x6C cell_list_descriptor (EN 300 468): entries of 10 bytes (cell_id, cell_latitude,
// cell_longitude, the two extents, subcell_info_loop_length) followed by their subcells, which
// are stepped over.
class CellListDescriptor : public CellLoopDescriptor {
public:
    explicit CellListDescriptor(const DescriptorContext* context = nullptr)
        : CellLoopDescriptor(DescriptorKind::CellList, context, 10) {}

    uint16_t getCellId() const { return static_cast<uint16_t>(entry(0, 16)); }
    // Two's complement, in units of 90 / 2^15 degrees.
    int16_t getCellLatitude() const { return static_cast<int16_t>(entry(16, 16)); }
    // Two's complement, in units of 180 / 2^15 degrees.
    int16_t getCellLongitude() const { return static_cast<int16_t>(entry(32, 16)); }
    uint16_t getCellExtentOfLatitude() const { return static_cast<uint16_t>(entry(48, 12)); }
    uint16_t getCellExtentOfLongitude() const { return static_cast<uint16_t>(entry(60, 12)); }
};

}  // namespace orv
