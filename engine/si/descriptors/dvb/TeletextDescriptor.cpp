/*
 * Reads the current entry's three-bit magazine number, turning the coded 0 into 8.
 */
#include "engine/si/descriptors/dvb/TeletextDescriptor.h"

namespace orv {

int TeletextDescriptor::getTeletextMagazineNumber() const
{
    if (!hasEntry())
        return -1;
    int magazine = static_cast<int>(entryField(29, 3));
    return magazine == 0 ? 8 : magazine;
}

}  // namespace orv
