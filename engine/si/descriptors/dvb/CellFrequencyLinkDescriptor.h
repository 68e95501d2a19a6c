#pragma once

#include "engine/si/descriptors/dvb/CellLoopDescriptor.h"

namespace orv {

// 0x6D cell_frequency_link_descriptor (EN 300 468): entries of 7 bytes (cell_id, frequency,
// subcell_info_loop_length) followed by their subcells, which are stepped over.
class CellFrequencyLinkDescriptor : public CellLoopDescriptor {
public:
    explicit CellFrequencyLinkDescriptor(const DescriptorContext* context = nullptr)
        : CellLoopDescriptor(DescriptorKind::CellFrequencyLink, context, 7) {}

    uint16_t getCellId() const { return static_cast<uint16_t>(entry(0, 16)); }
    // Binary, in units of 10 Hz.
    uint32_t getFrequency() const { return entry(16, 32); }
};

}  // namespace orv
