/*
 * Reads the clock fields from bytes 2 and 3; every getter needs a whole length of 4.
 */
#include "engine/si/descriptors/mpeg/SystemClockDescriptor.h"

namespace orv {

bool SystemClockDescriptor::getExternalClockReferenceIndicator() const
{
    return flag(4, 16);
}

uint8_t SystemClockDescriptor::getClockAccuracyInteger() const
{
    // Bit 17 is skipped, so the value is the low six bits of byte 2.
    return static_cast<uint8_t>(field(4, 18, 6));
}

uint8_t SystemClockDescriptor::getClockAccuracyExponent() const
{
    return static_cast<uint8_t>(field(4, 24, 3));
}

}  // namespace orv
