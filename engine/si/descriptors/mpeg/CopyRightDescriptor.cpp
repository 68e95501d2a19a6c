#include "engine/si/descriptors/mpeg/CopyRightDescriptor.h"

namespace orv {

uint32_t CopyRightDescriptor::getCopyrightIdentifier() const
{
    return field(6, 16, 32);
}

const uint8_t* CopyRightDescriptor::getAdditionalCopyrightInfo(uint16_t& length) const
{
    return bytesFrom(6, length);
}

}  // namespace orv
