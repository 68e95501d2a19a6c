/*
 * Decodes the text behind the tag and length bytes; a whole length of 2 leaves zero text bytes.
 */
#include "engine/si/descriptors/private/ShortServiceNameDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

DvbString* ShortServiceNameDescriptor::getName() const
{
    if (wholeLength() < 2)
        return nullptr;
    return decodeTextAt(context(), bytes(), 2, wholeLength() - 2);
}

}  // namespace orv
