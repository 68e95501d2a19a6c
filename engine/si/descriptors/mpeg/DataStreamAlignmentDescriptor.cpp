/*
 * Reads the alignment type, accepting just a descriptor with a one-byte payload.
 */
#include "engine/si/descriptors/mpeg/DataStreamAlignmentDescriptor.h"

namespace orv {

int DataStreamAlignmentDescriptor::getAlignmentType() const
{
    if (wholeLength() != 3)
        return -1;
    return static_cast<int>(field(3, 16, 8));
}

}  // namespace orv
