/*
 * Steps through the cells that follow the first 8 descriptor bytes; the TFS flag, handed over with
 * the bytes, decides each cell's layout.
 */
#include "engine/si/descriptors/extension/T2DeliverySystemDescriptor.h"

namespace orv {

bool T2CellReader::next()
{
    if (!hasEntry())
        return false;
    size_t subcellLengthAt = 0;
    if (tfs_) {
        size_t frequencyLoopLength = at(position_ + 2, 0, 8);
        // The division drops a partial 4-byte frequency: a length of 10 counts as 8.
        subcellLengthAt = position_ + 3 + frequencyLoopLength / 4 * 4;
    } else {
        subcellLengthAt = position_ + 6;
    }
    // Without TFS, a subcell length of 12 gives 6 + 1 + 12 = 19 bytes.
    size_t size = subcellLengthAt + 1 - position_ + at(subcellLengthAt, 0, 8);
    position_ = stepWithin(position_, size, byteCount());
    return true;
}

uint32_t T2CellReader::getCentreFrequency() const
{
    if (tfs_ || !hasEntry())
        return 0;
    return at(position_ + 2, 0, 32);
}

T2CellReader* T2DeliverySystemDescriptor::getCells()
{
    std::span<const uint8_t> cells = readerAt(8).remainingBytes();
    if (cells.size() < 2)
        return nullptr;
    cells_.aim(cells, getTfsFlag());
    return &cells_;
}

}  // namespace orv
