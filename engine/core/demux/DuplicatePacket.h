#pragma once

// What makes a transport packet a duplicate, for everyone who tells duplicates apart: the packet
// error counters (duplicates counted, anything else with a repeated continuity_counter a
// continuity error) and the section and PES assemblers (a duplicate's payload ignored).
//
// ISO/IEC 13818-1 (2.4.3.3): a duplicate is the previous packet of its PID sent again, every byte
// the same except the PCR, which may carry a new value. The continuity_counter alone cannot tell:
// over a gap of 15 lost packets the counter goes round all 16 values, and the packet after the gap
// repeats the value of the one before it, with other content.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/demux/TsPacketView.h"

namespace orv {

// What is kept of a packet for the test: every byte after the sync byte.
inline constexpr std::size_t kDuplicateKeptBytes = 187;

// Keeps what repeatsKeptPacket needs of packet (188 bytes) in kept (kDuplicateKeptBytes bytes).
inline void keepForDuplicateTest(uint8_t* kept, const uint8_t* packet)
{
    std::memcpy(kept, packet + 1, kDuplicateKeptBytes);
}

// Whether packet (188 bytes) repeats the packet kept: bytes 1 to 187 equal, the PCR field (bytes 6
// to 11) apart. Bytes 1 to 5 compare first, so both agree on whether there is a PCR field.
inline bool repeatsKeptPacket(const uint8_t* kept, const uint8_t* packet)
{
    constexpr std::size_t kBeforePcr = 5;   // bytes 1 to 5: header, adaptation_field_length, flags
    constexpr std::size_t kAfterPcr = 11;   // bytes 12 on, counted from byte 1
    const uint8_t* bytes = packet + 1;
    if (std::memcmp(kept, bytes, kBeforePcr) != 0)
        return false;
    const std::size_t from = packetCarriesPcr(packet) ? kAfterPcr : kBeforePcr;
    return std::memcmp(kept + from, bytes + from, kDuplicateKeptBytes - from) == 0;
}

}  // namespace orv
