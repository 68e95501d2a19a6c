/*
 * Finds the optional AC-3 bytes, whose offsets shift with the flags set before them.
 */
#include "engine/si/descriptors/dvb/AC3Descriptor.h"

namespace orv {

size_t AC3Descriptor::optionalOffset(unsigned index) const
{
    // With only the bsid and asvc flags set, bsid is at 3 and asvc at 3 + 1 = 4.
    size_t offset = 3;
    for (unsigned i = 0; i < index; ++i)
        offset += flag(3, 16 + i) ? 1 : 0;
    return offset;
}

uint8_t AC3Descriptor::optionalByte(unsigned index) const
{
    if (!flag(3, 16 + index))
        return 0;
    return static_cast<uint8_t>(field(3, optionalOffset(index) * 8, 8));
}

const uint8_t* AC3Descriptor::getAdditionalInfo(uint16_t& length) const
{
    if (wholeLength() < 3) {
        length = 0;
        return nullptr;
    }
    return bytesFrom(optionalOffset(4), length);
}

}  // namespace orv
