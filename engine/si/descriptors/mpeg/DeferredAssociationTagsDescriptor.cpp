/*
 * Reads a length-prefixed loop of 16-bit tags and the fields after it, whose positions shift with
 * the loop length.
 */
#include "engine/si/descriptors/mpeg/DeferredAssociationTagsDescriptor.h"

namespace orv {

uint16_t DeferredAssociationTagsDescriptor::getAssociationTagCount() const
{
    size_t loop = loopLength();
    // The 3 covers tag, length and the loop length byte.
    if (wholeLength() < 7 || loop + 3 > wholeLength())
        return 0;
    // An odd trailing byte is dropped: a loop of 5 counts 2 tags.
    return static_cast<uint16_t>(loop / 2);
}

uint16_t DeferredAssociationTagsDescriptor::getAssociationTag(uint16_t index) const
{
    // Widening to size_t keeps a large index from wrapping; a loop of 4 admits indexes 0 and 1.
    if (wholeLength() < 3 || 2 * size_t{index} + 2 > loopLength())
        return 0;
    return static_cast<uint16_t>(field(0, (3 + 2 * size_t{index}) * 8, 16));
}

uint16_t DeferredAssociationTagsDescriptor::getTransportStreamId() const
{
    if (wholeLength() < 3)
        return 0;
    // A loop of 4 puts this field at byte 7, program_number at 9 and private data at 11.
    return static_cast<uint16_t>(field(0, (3 + loopLength()) * 8, 16));
}

uint16_t DeferredAssociationTagsDescriptor::getProgramNumber() const
{
    if (wholeLength() < 3)
        return 0;
    return static_cast<uint16_t>(field(0, (5 + loopLength()) * 8, 16));
}

const uint8_t* DeferredAssociationTagsDescriptor::getPrivateData(uint16_t& length) const
{
    if (wholeLength() < 3) {
        length = 0;
        return nullptr;
    }
    return bytesFrom(7 + loopLength(), length);
}

}  // namespace orv
