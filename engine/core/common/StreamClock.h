#pragma once

#include <cstdint>
#include <optional>

namespace orv {

// The stream's own time, for the findings that depend on how much of the stream a scan saw (a
// table is missing only when the stream ran its repetition period without it): where the input
// is, as the position of the last packet routed, and the byte rate the stream's PCRs give. Never
// the wall clock, so that a file gives the same findings on every run and every machine.
//
// position() may be read from any thread; byteRate() once the input has drained (the PCR
// measurements it comes from are made on the demux read thread).
class StreamClock {
public:
    virtual ~StreamClock() = default;
    // Bytes of the input routed so far, 188 per packet (the position of the last packet routed).
    virtual uint64_t position() const = 0;
    // Bytes per second of the stream as its PCRs give it; 0 while they give none.
    virtual uint32_t byteRate() const = 0;

    // The milliseconds of stream from a position to the current one; none without a rate.
    std::optional<uint64_t> msSince(uint64_t from) const
    {
        const uint32_t rate = byteRate();
        if (rate == 0)
            return std::nullopt;
        const uint64_t now = position();
        return (now > from ? now - from : 0) * 1000 / rate;
    }
};

}  // namespace orv
