/*
 * Reads the 32-bit identifier at bytes 2 to 5 and exposes whatever follows from byte 6.
 */
#include "engine/si/descriptors/mpeg/RegistrationDescriptor.h"

namespace orv {

uint32_t RegistrationDescriptor::getFormatIdentifier() const
{
    return field(6, 16, 32);
}

const uint8_t* RegistrationDescriptor::getAdditionalIdentificationInfo(uint16_t& length) const
{
    return bytesFrom(6, length);
}

}  // namespace orv
