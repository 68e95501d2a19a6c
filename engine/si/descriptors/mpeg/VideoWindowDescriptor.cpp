/*
 * Reads two 14-bit offsets and a 4-bit priority, packed without gaps into bytes 2 to 5.
 */
#include "engine/si/descriptors/mpeg/VideoWindowDescriptor.h"

namespace orv {

uint16_t VideoWindowDescriptor::getHorizontalOffset() const
{
    return static_cast<uint16_t>(field(6, 16, 14));
}

uint16_t VideoWindowDescriptor::getVerticalOffset() const
{
    return static_cast<uint16_t>(field(6, 30, 14));
}

uint8_t VideoWindowDescriptor::getWindowPriority() const
{
    return static_cast<uint8_t>(field(6, 44, 4));
}

}  // namespace orv
