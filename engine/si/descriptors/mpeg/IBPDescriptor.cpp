/*
 * Splits one 16-bit word into two GOP flags and a 14-bit maximum length, at most 16383.
 */
#include "engine/si/descriptors/mpeg/IBPDescriptor.h"

namespace orv {

bool IBPDescriptor::getClosedGopFlag() const
{
    return flag(4, 16);
}

bool IBPDescriptor::getIdenticalGopFlag() const
{
    return flag(4, 17);
}

uint16_t IBPDescriptor::getMaxGopLength() const
{
    return static_cast<uint16_t>(field(4, 18, 14));
}

}  // namespace orv
