/*
 * Reads the one-byte profile and level at byte 2, just after the tag and length bytes.
 */
#include "engine/si/descriptors/mpeg/MPEG4AudioDescriptor.h"

namespace orv {

uint8_t MPEG4AudioDescriptor::getMpeg4AudioProfileAndLevel() const
{
    return static_cast<uint8_t>(field(3, 16, 8));
}

}  // namespace orv
