/*
 * Decodes two names stored back to back, each behind its length byte.
 */
#include "engine/si/descriptors/dvb/ServiceDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

DvbString* ServiceDescriptor::getServiceProviderName() const
{
    if (wholeLength() < 4)
        return nullptr;
    size_t providerLength = field(4, 24, 8);
    if (providerLength + 4 > wholeLength())
        return nullptr;
    return decodeTextAt(context(), bytes(), 4, providerLength);
}

DvbString* ServiceDescriptor::getServiceName() const
{
    if (wholeLength() < 4)
        return nullptr;
    size_t providerLength = field(4, 24, 8);
    // A provider length of 5 puts the service name's length byte at 9; an overlong one points past
    // the end and gives null.
    return decodeLengthPrefixedTextAt(context(), bytes(), 4 + providerLength);
}

}  // namespace orv
