/*
 * Reads the packed flags and codes of the video stream descriptor. Byte 2 needs a length of 3;
 * bytes 3 and 4 need 5, and that length, not the MPEG-1 flag, decides whether they are read.
 */
#include "engine/si/descriptors/mpeg/VideoStreamDescriptor.h"

namespace orv {

bool VideoStreamDescriptor::getMultipleFrameRateFlag() const
{
    return flag(3, 16);
}

uint8_t VideoStreamDescriptor::getFrameRateCode() const
{
    // For byte 2 = 0x1A (0001 1010) the four bits after the first are 0011, giving 3.
    return static_cast<uint8_t>(field(3, 17, 4));
}

bool VideoStreamDescriptor::getMpeg1OnlyFlag() const
{
    return flag(3, 21);
}

bool VideoStreamDescriptor::getConstrainedParameterFlag() const
{
    return flag(3, 22);
}

bool VideoStreamDescriptor::getStillPictureFlag() const
{
    return flag(3, 23);
}

uint8_t VideoStreamDescriptor::getProfileAndLevelIndication() const
{
    return static_cast<uint8_t>(field(5, 24, 8));
}

uint8_t VideoStreamDescriptor::getChromaFormat() const
{
    return static_cast<uint8_t>(field(5, 32, 2));
}

bool VideoStreamDescriptor::getFrameRateExtensionFlag() const
{
    return flag(5, 34);
}

}  // namespace orv
