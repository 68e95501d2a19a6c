/*
 * Steps over the 10 header bytes plus the subcell bytes counted in header byte 9.
 */
#include "engine/si/descriptors/dvb/CellListDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

bool CellListDescriptor::next()
{
    if (!hasEntry())
        return false;
    position_ = stepWithin(position_, 10 + entry(72, 8), wholeLength());
    return true;
}

}  // namespace orv
