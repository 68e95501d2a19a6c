#pragma once

// The most recent program_clock_reference of every PID and of the whole input, so that each
// completed PES packet can be stamped with the PCR current at its completion. Fed and read on the
// demux read thread under the router lock; never reset (a new input starts with the previous
// PCRs until new ones arrive).

#include <array>
#include <cstdint>

namespace orv {

class LastPcrStore {
public:
    // A PCR as the adaptation field holds it: bits 32 to 1 of the 33-bit base, its bit 0, and the
    // 9-bit extension.
    struct Pcr {
        uint32_t baseHigh = 0;
        uint8_t baseLowBit = 0;
        uint16_t extension = 0;
    };

    // Stores the PCR of a packet that carries one; packets shorter than 188 bytes, with
    // transport_error_indicator set, or without a whole PCR field are ignored. Always 0.
    int onPcrPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length);
    // The latest PCR of any PID (all zero before the first); always true.
    bool getLastPcr(uint32_t& baseHigh, uint8_t& baseLowBit, uint16_t& extension) const;
    // The latest PCR of the PID (zero until one is seen); false when pid >= 8192.
    bool getPidPcr(uint16_t pid, uint32_t& baseHigh, uint8_t& baseLowBit, uint16_t& extension) const;

    Pcr last() const { return last_; }

private:
    std::array<Pcr, 8192> perPid_{};
    Pcr last_{};
};

} // namespace orv
