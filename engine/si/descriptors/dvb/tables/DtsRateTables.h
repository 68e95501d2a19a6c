#pragma once

// The DTS_descriptor's rate codes (EN 300 468 Annex G): sample rates by sample_rate_code
// (Table G.2) and transmission bit rates by bit_rate_code (Table G.3). 0 marks a code that gives
// no rate (invalid, reserved, open, variable or lossless).

#include <array>
#include <cstdint>

namespace orv {

// sample_rate_code 0 to 15, in Hz.
inline constexpr std::array<uint32_t, 16> kDtsSampleRates = {
    0,      // 0000 invalid
    8000,   // 0001
    16000,  // 0010
    32000,  // 0011
    0,      // 0100 invalid
    0,      // 0101 invalid
    11025,  // 0110
    22050,  // 0111
    44100,  // 1000
    0,      // 1001 invalid
    0,      // 1010 invalid
    12000,  // 1011
    24000,  // 1100
    48000,  // 1101
    0,      // 1110 invalid
    0,      // 1111 invalid
};

// bit_rate_code 5 to 28 (the codes that Table G.3 gives a rate), in bit/s.
inline constexpr uint8_t kDtsFirstBitRateCode = 5;
inline constexpr std::array<uint32_t, 24> kDtsBitRates = {
    128000,   // 5
    192000,   // 6
    224000,   // 7
    256000,   // 8
    320000,   // 9
    384000,   // 10
    448000,   // 11
    512000,   // 12
    576000,   // 13
    640000,   // 14
    768000,   // 15
    960000,   // 16
    1024000,  // 17
    1152000,  // 18
    1280000,  // 19
    1344000,  // 20
    1408000,  // 21
    1411200,  // 22
    1472000,  // 23
    1536000,  // 24
    1920000,  // 25
    2048000,  // 26
    3072000,  // 27
    3840000,  // 28
};

}  // namespace orv
