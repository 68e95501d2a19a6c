/*
 * Reads the parts of an AAC descriptor that hang on AAC_type_flag: byte 4 holds the type when it
 * is set, otherwise additional info.
 */
#include "engine/si/descriptors/dvb/AACDescriptor.h"

namespace orv {

int AACDescriptor::getAacType() const
{
    if (!getAacTypeFlag())
        return -1;
    return static_cast<int>(field(5, 32, 8, static_cast<uint32_t>(-1)));
}

const uint8_t* AACDescriptor::getAdditionalInfo(uint16_t& length) const
{
    if (wholeLength() < 4) {
        length = 0;
        return nullptr;
    }
    return bytesFrom(getAacTypeFlag() ? 5 : 4, length);
}

}  // namespace orv
