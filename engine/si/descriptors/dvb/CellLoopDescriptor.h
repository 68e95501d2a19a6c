#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// The loop shared by the cell_list and cell_frequency_link descriptors: from byte 2, entries of a
// fixed header ending with subcell_info_loop_length, followed by that many bytes of subcells. The
// subcells are stepped over, not offered; the walk never goes beyond the descriptor.
class CellLoopDescriptor : public DescriptorAccessor {
public:
    // The entry's header lies inside the descriptor.
    bool hasEntry() const { return position_ + headerSize_ <= wholeLength(); }
    // Moves past the entry and its subcells (to the end at most); false (and stays) when no entry
    // is left.
    bool next();

protected:
    CellLoopDescriptor(DescriptorKind kind, const DescriptorContext* context, size_t headerSize)
        : DescriptorAccessor(kind, context), headerSize_(headerSize) {}

    void onAim() override { position_ = 2; }
    // `bits` bits from bit `bitInEntry` of the entry's header; 0 when no entry is left.
    uint32_t entry(size_t bitInEntry, unsigned bits) const
    {
        return hasEntry() ? field(0, position_ * 8 + bitInEntry, bits) : 0;
    }

private:
    size_t headerSize_;
    size_t position_ = 2;
};

}  // namespace orv
