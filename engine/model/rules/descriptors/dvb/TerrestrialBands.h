#pragma once

#include <cstdint>

namespace orv {

// Whether a centre frequency in units of 10 Hz lies in band III (173 to 230 MHz) or in bands IV
// and V (473 to 851 MHz), bounds included: the frequencies the receiver profiles tune.
constexpr bool isTerrestrialBandFrequency(uint32_t frequency)
{
    return (frequency >= 17300000 && frequency - 17300000 <= 5700000) ||
           (frequency >= 47300000 && frequency - 47300000 <= 37800000);
}

}  // namespace orv
