/*
 * Walks named region entries and reads the name and codes at the current position. The codes sit
 * behind a name of variable length, so both stepping and code lookups depend on nameLength.
 */
#include "engine/si/descriptors/extension/TargetRegionNameDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"
#include "engine/si/descriptors/extension/TargetRegionCodes.h"

namespace orv {

bool TargetRegionNameDescriptor::next()
{
    if (!hasEntry())
        return false;
    // A region of depth 0 still carries its primary code.
    size_t codes = std::max<size_t>(regionCodesLength(getRegionDepth()), 1);
    // The 1 is the byte that packs depth and name length: depth 2 with a 5-byte name gives 1 + 5 +
    // 2 = 8.
    position_ = stepWithin(position_, 1 + nameLength() + codes, wholeLength());
    return true;
}

int TargetRegionNameDescriptor::getCountry(char* code) const
{
    if (wholeLength() < 9)
        return -1;
    return copyThreeLetterCode(bytes(), 3, code);
}

int TargetRegionNameDescriptor::getLanguage(char* code) const
{
    if (wholeLength() < 9)
        return -1;
    return copyThreeLetterCode(bytes(), 6, code);
}

DvbString* TargetRegionNameDescriptor::getRegionName() const
{
    if (!hasEntry() || nameLength() == 0)
        return nullptr;
    return decodeTextAt(context(), bytes(), position_ + 1, nameLength());
}

// Here `offset` counts from the end of the name; getPrimaryRegionCode passes minDepth 0, since
// depth 0 has a primary code too.
uint32_t TargetRegionNameDescriptor::regionCode(uint8_t minDepth, size_t offset, unsigned bits) const
{
    if (!hasEntry() || getRegionDepth() < minDepth)
        return 0;
    return field(0, (position_ + 1 + nameLength() + offset) * 8, bits);
}

}  // namespace orv
