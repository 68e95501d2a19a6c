/*
 * Walks the list in two levels, entries outside and names inside, and clamps every step to the
 * descriptor's end.
 */
#include "engine/si/descriptors/private/PreferredNameListDescriptor.h"

namespace orv {

bool PreferredNameReader::next()
{
    if (!hasNext())
        return false;
    // A name of length 5 takes 7 bytes with its two header bytes.
    position_ = stepWithin(position_, 2 + at(position_ + 1, 0, 8), byteCount());
    --left_;
    return true;
}

DvbString* PreferredNameReader::getName() const
{
    if (!hasNext())
        return nullptr;
    return decodeLengthPrefixedTextAt(context_, viewBytes(), position_ + 1);
}

bool PreferredNameListDescriptor::next()
{
    if (!hasEntry())
        return false;
    size_t end = wholeLength();
    size_t p = position_ + 4;
    for (size_t i = getNameCount(); i > 0 && p + 2 <= end; --i)
        p += 2 + field(0, (p + 1) * 8, 8);
    // The last name's length may carry p past the end; clamping makes hasEntry() false next time.
    position_ = std::min(p, end);
    return true;
}

int PreferredNameListDescriptor::getLanguage(char* code) const
{
    if (!hasEntry())
        return -1;
    return copyThreeLetterCode(bytes(), position_, code);
}

PreferredNameReader* PreferredNameListDescriptor::getNames()
{
    if (!hasEntry())
        return nullptr;
    // The span runs to the descriptor's end, so the count alone separates this entry's names from
    // the next entry.
    names_.aim(readerAt(position_ + 4).remainingBytes(), getNameCount(), context());
    return &names_;
}

}  // namespace orv
