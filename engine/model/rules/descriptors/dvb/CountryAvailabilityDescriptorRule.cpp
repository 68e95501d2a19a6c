#include "engine/model/rules/descriptors/dvb/CountryAvailabilityDescriptorRule.h"

namespace orv {

void CountryAvailabilityDescriptorRule::run(ViolationLog& log)
{
    // No country at all, or a partial code after the flag byte (one row either way).
    if (length() <= 1 || (length() - 1) % 3 != 0)
        report<kLength>(log, descriptorText(), length());
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        char code[3] = {};
        if (!isCountry(descriptor().getCountry(code), code))
            report<kCountry>(log, descriptorText());
    }
}

}  // namespace orv
