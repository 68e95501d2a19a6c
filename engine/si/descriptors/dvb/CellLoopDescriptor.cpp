/*
 * Takes the subcell length from the header's last byte, so one walk serves different header sizes:
 * size 10 reads bit 72.
 */
#include "engine/si/descriptors/dvb/CellLoopDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

bool CellLoopDescriptor::next()
{
    if (!hasEntry())
        return false;
    size_t subcellLength = entry((headerSize_ - 1) * 8, 8);
    position_ = stepWithin(position_, headerSize_ + subcellLength, wholeLength());
    return true;
}

}  // namespace orv
