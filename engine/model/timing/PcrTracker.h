#pragma once

// The PCR measurements of one PID: made on the PID's first PCR, fed on the demux read thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/common/PcrTimeline.h"
#include "engine/core/common/StreamClock.h"
#include "engine/model/timing/PcrStatistics.h"

namespace orv {

class PcrDumpWriter;

class PcrTracker {
public:
    // The PCR's own unit: program_clock_reference_base x 300 + program_clock_reference_extension,
    // 27 MHz ticks. The limits are compared in it, exactly; milliseconds are for the figures shown.
    static constexpr uint64_t kTicksPerMs = StreamClock::kTicksPerMs;
    // The base runs modulo 2^33, so the clock runs modulo 2^33 x 300.
    static constexpr uint64_t kClockModulo = StreamClock::kPcrModulo;
    // An interval of more than 100 ms without discontinuity_indicator is a PCR error
    // (PCR_discontinuity_indicator_error); it takes no part in the average bytes between PCRs.
    static constexpr uint64_t kMaxIntervalTicks = 100 * kTicksPerMs;
    // An interval of more than 40 ms is a PCR repetition error (PCR_repetition_error).
    static constexpr uint64_t kMaxRepetitionTicks = 40 * kTicksPerMs;
    // A step of the clock over 100 ms is the PID's spacing (its PCRs came that far apart) when it
    // matches the bytes between the two PCRs at the rate the PID measured, as the stream clock
    // tells one from a jump (classifyPcrStep); any other step (backwards, or far off the bytes) is
    // the clock jumping: an error, but no interval. The PCRs are judged as the clock's time line
    // judges them: an interval to a PCR it holds (at most 100 ms, far off the bytes) counts once
    // the next PCR shows it no stray, and one from a PCR it found a stray counts only when it is in
    // keeping with the bytes. So the steps to and from a stray value (60 ms ahead or behind: 80 ms
    // over 20 ms of bytes) are none of the PID's spacing; the step back is the error. A PCR that
    // only came too soon (a tick after the one before, a repeat) still shows its intervals.

    // dumps borrowed, may be null.
    PcrTracker(uint16_t pid, PcrDumpWriter* dumps) : pid_(pid), dumps_(dumps), clockSteps_(pid, kKeptPcrs) {}

    void reset();
    // A packet whose adaptation field carries a PCR (the caller checked it and its length).
    void onPcr(uint64_t bytePosition, const uint8_t* packet);

    uint16_t getPid() const { return pid_; }
    uint32_t getPcrCount() const { return pcrCount_; }
    uint32_t getAverageBytes() const;
    uint32_t getIntervalErrors() const { return intervalErrors_; }
    // Intervals of the PID's spacing of more than 40 ms, without discontinuity_indicator.
    uint32_t getRepetitionErrors() const { return repetitionErrors_; }
    // The sound steps of its PCRs as the stream clock follows them (PcrTimeline): forward, without
    // discontinuity_indicator, at a rate a transport stream runs at, a longer one in keeping with
    // the bytes, each from the last sound PCR (a PCR that makes an unsound step, one tick after the
    // one before or a stray value, is left out). None: the clock can time nothing by its PCRs.
    uint32_t getSoundSteps() const { return clockSteps_.soundSteps(); }
    // The PID's spacing: every interval of at most 100 ms, and the longer ones without
    // discontinuity_indicator that are no jump of the clock.
    const PcrStatistics& statistics() const { return statistics_; }

private:
    // What one step from the last PCR to the next is.
    enum class Step {
        Measured,   // at most 100 ms without indicator: an interval of the spacing, its bytes averaged
        Late,       // over 100 ms without indicator, in keeping with the bytes: spacing and an error
        Jump,       // over 100 ms without indicator, backwards or far off the bytes: an error only
        Signalled,  // to a PCR with discontinuity_indicator, however long: nothing
    };
    Step classify(uint64_t ticks, uint64_t bytes, bool discontinuityIndicator) const;
    // One interval of the spacing (Measured or Late), counted where the clock's time line says it is.
    struct Interval {
        Step step;
        uint32_t ms;
        uint64_t ticks;
        uint64_t bytes;
        uint32_t pcrsBefore;  // the PCRs before the one it ends at (at least 1)
    };
    // Counts it: in the statistics, a repetition error over 40 ms; a Measured one's bytes join the
    // average between PCRs, its bytes and ticks the rate a longer step is held against.
    void count(const Interval& interval);

    uint16_t pid_;
    PcrDumpWriter* dumps_;
    uint64_t lastPosition_ = 0;
    uint64_t lastPcr_ = 0;  // 27 MHz ticks, below kClockModulo
    uint64_t averageBytes_ = 0;
    uint32_t pcrCount_ = 0;
    uint32_t intervalErrors_ = 0;
    uint32_t repetitionErrors_ = 0;
    PcrMeasure span_;  // the measured intervals: their bytes and time, 27 MHz ticks
    PcrStatistics statistics_;
    // The intervals to the PCRs the clock's time line holds pending, in stream order: counted when
    // the PCRs after them put them on the line, dropped when those showed them strays (at most as
    // many as the time line holds pending).
    std::vector<Interval> held_;
    // Its PCRs as the stream clock would follow them, for their sound steps only: the fewest PCRs
    // kept.
    static constexpr size_t kKeptPcrs = 2;
    PcrTimeline clockSteps_;
};

} // namespace orv
