/*
 * Reads the leak valid flag, the lowest bit of byte 2.
 */
#include "engine/si/descriptors/mpeg/STDDescriptor.h"

namespace orv {

bool STDDescriptor::getLeakValidFlag() const
{
    return flag(3, 23);
}

}  // namespace orv
