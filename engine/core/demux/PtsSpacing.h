#pragma once

// The spacing of the PTS values that arrived on a PID, as the demultiplexer stamps it on each PES
// packet it delivers: the widest distance between two consecutive PTS values read in the clear on
// the PID, from the PTS of the last PES packet it delivered with one up to the PTS of this packet.
// Those values include the PTS in the header of a PES packet it then could not deliver (cut short
// by a packet missing from the stream, unbounded), so a PES packet the engine could not deliver
// does not widen the spacing, while a stretch of the stream in which no PES header arrived, or a
// jump next to a PES packet that was lost, does.
//
// A PES packet that starts scrambled has a header nobody can read: after it the spacing is measured
// again from the next PTS read in the clear, as from the first on the PID. The spacing is 0 for the
// first PTS of a PID and for a packet without a PTS.
//
// It travels with each PES record through the demux and filter rings as kEncodedSize bytes: 1 when
// said, then the distance in five bytes, most significant first.

#include <cstddef>
#include <cstdint>

namespace orv {

// The distance in 90 kHz ticks between two 33-bit time stamps, the shorter way round the wrap
// (at most 2^32).
inline uint64_t ptsDistance(uint64_t from, uint64_t to)
{
    constexpr uint64_t kModulus = uint64_t{1} << 33;
    const uint64_t forward = (to - from) & (kModulus - 1);
    return forward <= kModulus / 2 ? forward : kModulus - forward;
}

struct PtsSpacing {
    static constexpr size_t kEncodedSize = 6;

    bool said = false;   // false: the packet came by another road than the demultiplexer
    uint64_t ticks = 0;  // 90 kHz ticks, at most 2^32

    static PtsSpacing of(uint64_t ticks) { return {true, ticks}; }

    void encode(uint8_t* out) const
    {
        out[0] = said ? 1 : 0;
        for (size_t i = 0; i < 5; ++i)
            out[1 + i] = uint8_t(ticks >> (8 * (4 - i)));
    }
    static PtsSpacing decode(const uint8_t* in)
    {
        if (in[0] != 1)
            return {};
        uint64_t value = 0;
        for (size_t i = 0; i < 5; ++i)
            value = (value << 8) | in[1 + i];
        return of(value);
    }
};

} // namespace orv
