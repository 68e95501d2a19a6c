/*
 * Reads two 22-bit values, each in three bytes whose top two bits are skipped.
 */
#include "engine/si/descriptors/mpeg/SmoothingBufferDescriptor.h"

namespace orv {

uint32_t SmoothingBufferDescriptor::getSbLeakRate() const
{
    return field(8, 18, 22);
}

uint32_t SmoothingBufferDescriptor::getSbSize() const
{
    return field(8, 42, 22);
}

}  // namespace orv
