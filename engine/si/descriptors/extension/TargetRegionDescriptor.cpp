/*
 * Steps through region entries whose size depends on their own flag byte, and reads the country
 * and region codes at the current position. Both next and regionCode locate the codes through
 * codesOffset, so they agree on whether a country code comes first.
 */
#include "engine/si/descriptors/extension/TargetRegionDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"
#include "engine/si/descriptors/extension/TargetRegionCodes.h"

namespace orv {

int TargetRegionDescriptor::getCountry(char* code) const
{
    if (wholeLength() < 6)
        return -1;
    return copyThreeLetterCode(bytes(), 3, code);
}

bool TargetRegionDescriptor::next()
{
    if (!hasEntry())
        return false;
    // With the country flag set and depth 3 this is 4 + 4 = 8 bytes.
    size_t size = codesOffset() - position_ + regionCodesLength(getRegionDepth());
    position_ = stepWithin(position_, size, wholeLength());
    return true;
}

int TargetRegionDescriptor::getEntryCountry(char* code) const
{
    if (!hasEntryCountry())
        return -1;
    return copyThreeLetterCode(bytes(), position_ + 1, code);
}

uint32_t TargetRegionDescriptor::regionCode(uint8_t minDepth, size_t offset, unsigned bits) const
{
    if (!hasEntry() || getRegionDepth() < minDepth)
        return 0;
    return field(0, (codesOffset() + offset) * 8, bits);
}

}  // namespace orv
