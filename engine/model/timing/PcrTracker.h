#pragma once

// The PCR measurements of one PID: made on the PID's first PCR, fed on the demux read thread.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/model/timing/PcrStatistics.h"

namespace orv {

class PcrDumpWriter;

// Running average of the last five byte-rate samples (bytes per second).
class RateAverager {
public:
    static constexpr int kWindow = 5;
    void reset() { *this = RateAverager{}; }
    void add(uint32_t sample);
    // The kept samples averaged in slot order, in integers; 0 without samples.
    uint32_t average() const;

private:
    std::array<uint32_t, kWindow> samples_{};
    int kept_ = 0;
    int next_ = 0;
};

class PcrTracker {
public:
    // An interval above this many milliseconds is a discontinuity, not a measurement.
    static constexpr uint32_t kMaxIntervalMs = 100;

    // dumps borrowed, may be null.
    PcrTracker(uint16_t pid, PcrDumpWriter* dumps) : pid_(pid), dumps_(dumps) {}

    void reset();
    // A packet whose adaptation field carries a PCR (the caller checked it and its length).
    void onPcr(uint64_t bytePosition, const uint8_t* packet);

    uint16_t getPid() const { return pid_; }
    // The rate of the last few intervals (the PCR list's figure).
    uint32_t getByteRate() const { return rates_.average(); }
    // The rate over every interval measured, from the first PCR to the last: the bytes of the
    // intervals over their time. An interval the PID does not measure (over 100 ms: a signalled
    // discontinuity, a jump, the clock going back) adds neither bytes nor time. 0 before the first
    // interval or when no time passed.
    uint32_t getSpanByteRate() const;
    // The time those intervals cover, in 45 kHz ticks.
    uint64_t getSpanTicks() const { return spanTicks_; }
    uint32_t getPcrCount() const { return pcrCount_; }
    uint32_t getAverageBytes() const;
    uint32_t getIntervalErrors() const { return intervalErrors_; }
    const PcrStatistics& statistics() const { return statistics_; }

private:
    uint16_t pid_;
    PcrDumpWriter* dumps_;
    uint64_t lastPosition_ = 0;
    uint32_t lastPcr_ = 0;  // the 32 high bits of the PCR base: 45 kHz ticks
    uint64_t averageBytes_ = 0;
    uint32_t pcrCount_ = 0;
    uint32_t intervalErrors_ = 0;
    uint64_t spanBytes_ = 0;  // bytes of the measured intervals
    uint64_t spanTicks_ = 0;  // their time, 45 kHz ticks
    PcrStatistics statistics_;
    RateAverager rates_;
};

} // namespace orv
