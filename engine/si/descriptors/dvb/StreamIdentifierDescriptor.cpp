/*
 * Reads the single tag byte after the header; a longer descriptor is refused like a shorter one.
 */
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"

namespace orv {

int StreamIdentifierDescriptor::getComponentTag() const
{
    if (wholeLength() != 3)
        return -1;
    return static_cast<int>(field(3, 16, 8));
}

}  // namespace orv
