/*
 * Reads the parts whose position depends on the URI length and linkage type.
 */
#include "engine/si/descriptors/extension/URILinkageDescriptor.h"

namespace orv {

uint16_t URILinkageDescriptor::getMinPollingInterval() const
{
    if (wholeLength() < kMinLength || !hasPollingInterval())
        return 0;
    // The interval directly follows the URI: a 10-byte URI puts it at byte 15.
    return static_cast<uint16_t>(field(0, (5 + uriLength()) * 8, 16));
}

const uint8_t* URILinkageDescriptor::getUri(uint16_t& length) const
{
    length = 0;
    if (wholeLength() < kMinLength)
        return nullptr;
    return byteRun(5, uriLength(), length);
}

const uint8_t* URILinkageDescriptor::getPrivateData(uint16_t& length) const
{
    length = 0;
    if (wholeLength() < kMinLength)
        return nullptr;
    // For that 10-byte URI, private data starts at 17 with an interval, at 15 without.
    size_t start = 5 + uriLength() + (hasPollingInterval() ? 2 : 0);
    return bytesFrom(start, length);
}

}  // namespace orv
