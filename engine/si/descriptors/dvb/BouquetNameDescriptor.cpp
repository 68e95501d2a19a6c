/*
 * Decodes everything after the two header bytes as text, and gives null for an empty payload.
 */
#include "engine/si/descriptors/dvb/BouquetNameDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

DvbString* BouquetNameDescriptor::getBouquetName() const
{
    if (wholeLength() < 3)
        return nullptr;
    return decodeTextAt(context(), bytes(), 2, wholeLength() - 2);
}

}  // namespace orv
