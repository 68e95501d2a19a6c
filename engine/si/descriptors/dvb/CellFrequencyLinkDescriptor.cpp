/*
 * Steps to the next cell by adding the count in header byte 6 to the 7 header bytes.
 */
#include "engine/si/descriptors/dvb/CellFrequencyLinkDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

bool CellFrequencyLinkDescriptor::next()
{
    if (!hasEntry())
        return false;
    position_ = stepWithin(position_, 7 + entry(48, 8), wholeLength());
    return true;
}

}  // namespace orv
