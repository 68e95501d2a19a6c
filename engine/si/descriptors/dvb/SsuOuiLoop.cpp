/*
 * Walks the OUI entries of a loop whose first byte gives its length; the position starts at 1 and
 * each step adds the fixed header and the selector, clamped to the loop end.
 */
#include "engine/si/descriptors/dvb/SsuOuiLoop.h"

namespace orv {

size_t SsuOuiLoop::loopEnd() const
{
    if (byteCount() == 0)
        return 0;
    // The end is exclusive, and the + 1 counts the length byte itself: a length of 10 over 8 bytes
    // ends at 8.
    return std::min<size_t>(at(0, 0, 8) + 1, byteCount());
}

bool SsuOuiLoop::next()
{
    if (!hasEntry())
        return false;
    // With a 4-byte header and a 3-byte selector, position 1 moves to 8.
    position_ = stepWithin(position_, headerSize_ + selectorLength(), loopEnd());
    return true;
}

const uint8_t* SsuOuiLoop::getSelector(uint16_t& length) const
{
    length = 0;
    if (!hasEntry())
        return nullptr;
    size_t count = selectorLength();
    if (position_ + headerSize_ + count > loopEnd())
        return nullptr;
    return readByteRun(viewBytes(), position_ + headerSize_, count, length);
}

}  // namespace orv
