/*
 * Reads the 32-bit value that fills bytes 2 to 5.
 */
#include "engine/si/descriptors/mpeg/PrivateDataIndicatorDescriptor.h"

namespace orv {

uint32_t PrivateDataIndicatorDescriptor::getPrivateDataIndicator() const
{
    return field(6, 16, 32);
}

}  // namespace orv
