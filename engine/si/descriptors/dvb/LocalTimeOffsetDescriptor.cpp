/*
 * Turns the current entry's BCD offsets into minutes and its time field into a UtcTime.
 */
#include "engine/si/descriptors/dvb/LocalTimeOffsetDescriptor.h"

namespace orv {

uint16_t LocalTimeOffsetDescriptor::offsetMinutes(size_t bitInEntry) const
{
    if (!hasEntry())
        return 0;
    uint8_t hours = static_cast<uint8_t>(entryField(bitInEntry, 8));
    uint8_t minutes = static_cast<uint8_t>(entryField(bitInEntry + 8, 8));
    // Bytes 0x05 0x30 give 5 * 60 + 30 = 330; the sign is in getLocalTimeOffsetPolarity.
    return static_cast<uint16_t>(bcdByte(hours) * 60 + bcdByte(minutes));
}

const UtcTime* LocalTimeOffsetDescriptor::getTimeOfChange() const
{
    if (!hasEntry())
        return nullptr;
    return decodeTimeAt(context(), bytes(), position() + 6);
}

}  // namespace orv
