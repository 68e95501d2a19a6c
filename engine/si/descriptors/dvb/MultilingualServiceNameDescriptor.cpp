/*
 * Steps through entries holding two length-prefixed names, where the service name can only be
 * found by way of the provider name's length.
 */
#include "engine/si/descriptors/dvb/MultilingualServiceNameDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

bool MultilingualServiceNameDescriptor::next()
{
    if (!hasEntry())
        return false;
    size_t nameLengthAt = position_ + 4 + providerLength();
    size_t size = nameLengthAt + 1 - position_;
    // An overlong provider length puts this length byte past the end; it is then not read, and
    // stepWithin stops at the end. Provider length 4 and service length 6 at position 2 step to
    // 17.
    if (nameLengthAt < wholeLength())
        size += field(0, nameLengthAt * 8, 8);
    position_ = stepWithin(position_, size, wholeLength());
    return true;
}

int MultilingualServiceNameDescriptor::getLanguage(char* code) const
{
    if (!hasEntry())
        return -1;
    return copyThreeLetterCode(bytes(), position_, code);
}

DvbString* MultilingualServiceNameDescriptor::getServiceProviderName() const
{
    if (!hasEntry())
        return nullptr;
    return decodeLengthPrefixedTextAt(context(), bytes(), position_ + 3);
}

DvbString* MultilingualServiceNameDescriptor::getServiceName() const
{
    if (!hasEntry())
        return nullptr;
    return decodeLengthPrefixedTextAt(context(), bytes(), position_ + 4 + providerLength());
}

}  // namespace orv
