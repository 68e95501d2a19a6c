/*
 * Decodes everything after the two header bytes as the name.
 */
#include "engine/si/descriptors/dvb/NetworkNameDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

DvbString* NetworkNameDescriptor::getNetworkName() const
{
    // Keeps the unsigned subtraction below from wrapping.
    if (wholeLength() < 2)
        return nullptr;
    return decodeTextAt(context(), bytes(), 2, wholeLength() - 2);
}

}  // namespace orv
