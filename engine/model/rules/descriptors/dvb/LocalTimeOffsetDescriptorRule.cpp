/*
 * Tests the overall length, then walks the entries and checks country, region and offsets for
 * each. A bad length does not stop the walk.
 */
#include "engine/model/rules/descriptors/dvb/LocalTimeOffsetDescriptorRule.h"

namespace orv {

namespace {

constexpr uint8_t kEntrySize = 13;
constexpr uint8_t kFirstReservedRegion = 61;

}  // namespace

void LocalTimeOffsetDescriptorRule::run(ViolationLog& log)
{
    // A length of 27 leaves 1 and is reported; 0 and 26 pass.
    if (length() % kEntrySize != 0)
        report<kLength>(log, descriptorText(), length());
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        char country[3] = {};
        if (!isCountry(descriptor().getCountry(country), country))
            report<kCountry>(log, descriptorText());
        const uint8_t region = descriptor().getCountryRegionId();
        // The region id is a six-bit field, so this catches 61 to 63.
        if (region >= kFirstReservedRegion)
            report<kRegion>(log, descriptorText(), region);
        // Both offsets in minutes; the polarity takes no part.
        if (descriptor().getLocalTimeOffset() == descriptor().getNextTimeOffset())
            report<kNoChange>(log, country[0], country[1], country[2]);
    }
}

}  // namespace orv
