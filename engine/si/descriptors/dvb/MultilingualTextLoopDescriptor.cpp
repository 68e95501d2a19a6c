/*
 * Steps through entries of variable size and decodes the text of the current one.
 */
#include "engine/si/descriptors/dvb/MultilingualTextLoopDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

bool MultilingualTextLoopDescriptor::next()
{
    if (!hasEntry())
        return false;
    // Three code bytes and the length byte make the 4: an entry at 2 with 5 text bytes steps to
    // 11.
    position_ = stepWithin(position_, 4 + field(0, (position_ + 3) * 8, 8), wholeLength());
    return true;
}

int MultilingualTextLoopDescriptor::getLanguage(char* code) const
{
    if (!hasEntry())
        return -1;
    return copyThreeLetterCode(bytes(), position_, code);
}

DvbString* MultilingualTextLoopDescriptor::entryText() const
{
    if (!hasEntry())
        return nullptr;
    return decodeLengthPrefixedTextAt(context(), bytes(), position_ + 3);
}

}  // namespace orv
