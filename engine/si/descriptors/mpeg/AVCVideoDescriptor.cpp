/*
 * Reads fixed-position fields from the four payload bytes. Bit offsets count from the start of the
 * descriptor, so 16 is the first bit after tag and length, and all getters ask for the full 6
 * bytes.
 */
#include "engine/si/descriptors/mpeg/AVCVideoDescriptor.h"

namespace orv {

uint8_t AVCVideoDescriptor::getProfileIdc() const
{
    return static_cast<uint8_t>(field(6, 16, 8));
}

bool AVCVideoDescriptor::getConstraintSet0Flag() const
{
    return flag(6, 24);
}

bool AVCVideoDescriptor::getConstraintSet1Flag() const
{
    return flag(6, 25);
}

bool AVCVideoDescriptor::getConstraintSet2Flag() const
{
    return flag(6, 26);
}

// The five bits of byte 3 that remain below the three constraint flags.
uint8_t AVCVideoDescriptor::getAvcCompatibleFlags() const
{
    return static_cast<uint8_t>(field(6, 27, 5));
}

uint8_t AVCVideoDescriptor::getLevelIdc() const
{
    return static_cast<uint8_t>(field(6, 32, 8));
}

bool AVCVideoDescriptor::getAvcStillPresent() const
{
    return flag(6, 40);
}

bool AVCVideoDescriptor::getAvc24HourPictureFlag() const
{
    return flag(6, 41);
}

}  // namespace orv
