/*
 * Reads a flag and two 15-bit bounds from the four payload bytes; every getter needs a whole
 * length of 6.
 */
#include "engine/si/descriptors/mpeg/MultiplexBufferUtilisationDescriptor.h"

namespace orv {

bool MultiplexBufferUtilisationDescriptor::getBoundValidFlag() const
{
    return flag(6, 16);
}

uint16_t MultiplexBufferUtilisationDescriptor::getLtwOffsetLowerBound() const
{
    return static_cast<uint16_t>(field(6, 17, 15));
}

uint16_t MultiplexBufferUtilisationDescriptor::getLtwOffsetUpperBound() const
{
    // Starts at 33 because bit 32, the top bit of byte 4, isn't part of the value.
    return static_cast<uint16_t>(field(6, 33, 15));
}

}  // namespace orv
