/*
 * Reads the one-byte profile and level at byte 2, which needs a whole length of 3.
 */
#include "engine/si/descriptors/mpeg/MPEG4VideoDescriptor.h"

namespace orv {

uint8_t MPEG4VideoDescriptor::getMpeg4VisualProfileAndLevel() const
{
    return static_cast<uint8_t>(field(3, 16, 8));
}

}  // namespace orv
