#pragma once

// How long the part of the stream that a scan covered lasted: the bytes of stream it scanned (188 to
// a packet, the whole file or, for a stopped input, what was routed) at the byte rate its PCRs
// measured. The transport-level lists say from it what a capture too short to show a fault did
// show ("... for the 1.3 s of the capture"), and whether a period was covered after a position.

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

class PcrAnalyser;
class TableRepetitionMonitor;

class CaptureLength {
public:
    // Either source may be null: the length is then unknown.
    CaptureLength(PcrAnalyser* pcrAnalyser, TableRepetitionMonitor* monitor);

    // The whole capture, in milliseconds; none without a byte rate.
    std::optional<uint64_t> totalMs() const { return msFrom(0); }
    // From a byte position (as the sections and PCRs are timed) to the end of the capture, in
    // milliseconds (0 for a position at or past the end); none without a byte rate.
    std::optional<uint64_t> msFrom(uint64_t position) const;

private:
    uint32_t byteRate_ = 0;
    uint64_t bytesScanned_ = 0;
};

// Seconds of a length in milliseconds, to a tenth with ".0" left out ("1.3", "2"); below a tenth of
// a second, to a hundredth ("0.05", at least "0.01").
std::string captureSeconds(uint64_t ms);

} // namespace orv
