/*
 * Turns the descriptor's rate codes into rates by table lookup.
 */
#include "engine/si/descriptors/dvb/DTSDescriptor.h"

#include "engine/si/descriptors/dvb/tables/DtsRateTables.h"

namespace orv {

uint32_t DTSDescriptor::getSampleRate() const
{
    if (wholeLength() < 7)
        return 0;
    return kDtsSampleRates[field(7, 16, 4) & 0x0F];
}

uint32_t DTSDescriptor::getBitRate() const
{
    int code = getBitRateCode();
    // The table begins at the first valid code, so code 5 reads index 0. The -1 of a short
    // descriptor is also caught here, before the cast to size_t.
    if (code < kDtsFirstBitRateCode || static_cast<size_t>(code - kDtsFirstBitRateCode) >= kDtsBitRates.size())
        return 0;
    return kDtsBitRates[static_cast<size_t>(code - kDtsFirstBitRateCode)];
}

}  // namespace orv
