#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x6D cell_frequency_link_descriptor (EN 300 468): entries of 7 bytes (cell_id, frequency,
// subcell_info_loop_length) followed by their subcells. The subcells are stepped over, not
// offered; the walk never goes beyond the descriptor.
class CellFrequencyLinkDescriptor : public DescriptorAccessor {
public:
    explicit CellFrequencyLinkDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::CellFrequencyLink, context) {}

    bool hasEntry() const { return position_ + 7 <= wholeLength(); }
    // Moves past the entry and its subcells (to the end at most); false (and stays) when no entry
    // is left.
    bool next();
    uint16_t getCellId() const { return static_cast<uint16_t>(entry(0, 16)); }
    // Binary, in units of 10 Hz.
    uint32_t getFrequency() const { return entry(16, 32); }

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
