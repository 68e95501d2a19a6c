/*
 * Reads a 22-bit rate from the three payload bytes, skipping the top two bits of byte 2.
 */
#include "engine/si/descriptors/mpeg/MaximumBitRateDescriptor.h"

namespace orv {

uint32_t MaximumBitRateDescriptor::getMaximumBitrate() const
{
    if (wholeLength() != 5)
        return 0;
    return field(5, 18, 22);
}

}  // namespace orv
