/*
 * Reads a tag, a use value and a selector led by its own length byte.
 */
#include "engine/si/descriptors/mpeg/AssociationTagDescriptor.h"

namespace orv {

uint16_t AssociationTagDescriptor::getAssociationTag() const
{
    return static_cast<uint16_t>(field(7, 16, 16));
}

uint16_t AssociationTagDescriptor::getUse() const
{
    return static_cast<uint16_t>(field(7, 32, 16));
}

const uint8_t* AssociationTagDescriptor::getSelector(uint16_t& length) const
{
    uint8_t selectorLength = static_cast<uint8_t>(field(7, 48, 8));
    uint16_t runLength = 0;
    const uint8_t* selector = byteRun(7, selectorLength, runLength);
    // The declared length is reported instead of runLength, so it stays visible when the selector
    // doesn't fit.
    length = selectorLength;
    return selector;
}

}  // namespace orv
