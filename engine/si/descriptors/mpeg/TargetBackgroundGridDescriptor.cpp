/*
 * Reads three fields packed without gaps into 32 bits: 14, 14 and 4, from byte 2.
 */
#include "engine/si/descriptors/mpeg/TargetBackgroundGridDescriptor.h"

namespace orv {

uint16_t TargetBackgroundGridDescriptor::getHorizontalSize() const
{
    return static_cast<uint16_t>(field(6, 16, 14));
}

uint16_t TargetBackgroundGridDescriptor::getVerticalSize() const
{
    // Spans three bytes: the low two bits of byte 3, byte 4 and the high four of byte 5.
    return static_cast<uint16_t>(field(6, 30, 14));
}

uint8_t TargetBackgroundGridDescriptor::getAspectRatioInformation() const
{
    return static_cast<uint8_t>(field(6, 44, 4));
}

}  // namespace orv
