#pragma once

// The time of one PID's PCRs, as the stream clock keeps it: from the PID's first sound step
// (forward, without discontinuity_indicator, at most a second apart, no faster than any transport
// stream runs), the PCRs kept to time positions by (thinned to every other one when there are too
// many), and what its steps measured.
//
// A PCR whose step from the last sound PCR is no sound one is a point left out until the next PCR
// says what it was: when the step from the last sound PCR to that one is sound, the PCR between
// was a stray value (a PCR one tick after the one before, a repeat, garbage) and nothing of it
// counts, so the sound step spans every byte from the last sound PCR; when the step from the PCR
// left out is sound instead, the clock jumped there (its time base changed unsignalled) and the
// bytes up to it are bridged. A PCR with discontinuity_indicator starts a new time base at once.
//
// Between two PCRs a position's time is interpolated from the bytes; a jump (a signalled
// discontinuity, the clock going back or jumping far off the bytes) is bridged at the rate of the
// last sound step. Before the first PCR a position is timed at the rate of the first step, after
// the last sound one at the rate of the last sound step (so a PCR left out at the end changes no
// time given). Positions are bytes of the stream as routed, times 27 MHz ticks from the first PCR
// kept (see StreamClock).
//
// The stream its sound steps cover is kept as stretches (a run of sound steps without a jump),
// each with the steps that covered it, so that the vote can weigh what several PIDs took over the
// stream they share. A stretch counts the bytes and steps of its sound steps, never the stream
// between two runs it joins, so a PID weighs all its sound steps covered, however often it jumped,
// and nothing more.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orv {

class PcrTimeline;

// Whether two PIDs keep one clock, and by which test (see agreement).
enum class ClockAgreement {
    Rates,        // the rates their sound steps measured agree
    CountedTime,  // they count the same time over the stream both cover (a stream whose rate changes)
    None,         // their clocks disagree
    Untested,     // their rates differ and they cover no stream in common: nothing says either way
};

// Started time lines only. The cheap test first: rates measured over their own stretches agree
// in a stream of one rate, within 1/PcrTimeline::kAgreement and what the jitter of their PCRs may
// make of either. Those of a stream whose rate changes need not, however well their clocks agree:
// then, over the stream both time lines cover, between two PCRs of one of them, each counts its
// time, and they agree when the two counts do (within 1/kAgreement and the jitter of their PCRs,
// kJitterTicks each). Two PIDs whose rates differ and whose PCRs never share a stretch of stream
// (one PID's PCRs ending before the other's start, the stream's rate changing in between) are
// Untested: their rates differing may be the stream's rate changing, so they neither agree nor
// disagree.
ClockAgreement agreement(const PcrTimeline& a, const PcrTimeline& b);

class PcrTimeline {
public:
    // Stream positions from one PCR to a later one, the bytes of it the sound steps between them
    // covered (all of it for a run of sound steps, less for runs joined into one stretch) and how
    // many sound steps those were.
    struct Stretch {
        uint64_t from;
        uint64_t to;
        uint64_t covered;
        uint64_t steps;
    };
    // The rate a PID's sound steps measured, to hold against another's.
    struct Rate {
        double ticksPerByte = 0;
        double jitterShare = 0;  // of the measure, what the jitter of its PCRs may make of it
        // Within kAgreement of each other, and of what the jitter may make of either.
        bool agreesWith(const Rate& other) const;
    };
    // The stretches kept: past them the two with the least stream between them become one, which
    // keeps the bytes both covered, so that a PID whose sound steps alternate with jumps keeps a
    // few stretches, not one per run, and loses none of what its runs covered.
    static constexpr size_t kMaxStretches = 8;
    // Two rates agree when they differ by at most 1/kAgreement of the larger and what the jitter of
    // the PCRs may make of either measure (kJitterTicks at each end of it, over the ticks it spans).
    // The PCR PIDs of one stream agree far closer once measured over a second (their clocks drift
    // apart by a few parts in 100,000), and a clock 1 % off then disagrees; over their first few
    // PCRs they differ more (the first steps of 35 ms of a satellite multiplex's PCR PIDs by up to
    // 2 %), which the jitter allows.
    static constexpr uint64_t kAgreement = 256;
    static constexpr uint64_t kJitterTicks = 27000;  // a millisecond

    // Keeps at most maxKept PCRs (2 or more).
    PcrTimeline(uint16_t pid, size_t maxKept);

    // The bytes of the step from one PCR of a PID to the next when it is sound enough to start a
    // time line (forward, without discontinuity_indicator, at most a second apart, the position
    // after); 0 when it starts none.
    static uint64_t firstStepBytes(uint64_t fromPosition, uint64_t fromPcr, uint64_t position, uint64_t pcr,
                                   bool discontinuityIndicator);

    uint16_t pid() const { return pid_; }
    // One more PCR of the PID (27 MHz, below the PCR's modulo); a position not after the last one
    // is none. True when it made a sound step (the first, or one more), from the last sound PCR or
    // from the PCR before it that it shows to have started a new time base.
    bool onPcr(uint64_t position, uint64_t pcr, bool discontinuityIndicator);
    // Keeps at most maxKept PCRs (2 or more) from now on, thinning those kept at once.
    void setMaxKept(size_t maxKept);

    // Has a sound step, and with it a time.
    bool started() const { return anchors_.size() >= 2; }
    // Forward sound steps, and the bytes of stream they cover.
    uint32_t soundSteps() const { return soundSteps_; }
    uint64_t soundBytes() const { return soundBytes_; }
    // The stream from the PID's first PCR to its last (sound or not).
    uint64_t span() const { return lastSeen_ - firstPosition_; }
    uint64_t lastPosition() const { return lastSeen_; }
    // The most bytes between two of its PCRs in a row (0 before the second).
    uint64_t longestGap() const { return longestGap_; }
    // The stream its sound steps cover, in stream order, at most kMaxStretches: the bytes they
    // cover add up to its soundBytes, their steps to its soundSteps.
    const std::vector<Stretch>& stretches() const { return stretches_; }
    // Started only.
    Rate rate() const;

    // Started only.
    std::optional<int64_t> ticksAt(uint64_t position) const;
    std::optional<uint64_t> byteRate() const;
    uint64_t settledPosition() const { return anchors_.back().position; }
    size_t keptCount() const { return anchors_.size(); }

private:
    struct Anchor {
        uint64_t position;
        int64_t ticks;
    };
    struct LastPcr {
        uint64_t position = 0;
        uint64_t pcr = 0;
        bool seen = false;
    };

    friend ClockAgreement agreement(const PcrTimeline& a, const PcrTimeline& b);

    // Whether the step from one PCR to a later one is sound: before the time line started, one
    // that may start it (firstStepBytes); after, one the rate measured so far takes as a step of the
    // clock (classifyPcrStep).
    bool sound(const LastPcr& from, uint64_t position, uint64_t pcr) const;
    // The first sound step, from last_ to the position.
    void start(uint64_t position, uint64_t pcr);
    // A sound step from last_ to the position: the time moves on by its ticks.
    void step(uint64_t position, uint64_t pcr);
    // A new time base at the PCR: the time from last_ runs on to it at the rate of the last sound
    // step.
    void bridge(uint64_t position, uint64_t pcr);
    // A sound step from last_ to the position, in the stretches.
    void cover(uint64_t position);
    // Keeps the PCR just followed when it is far enough from the last kept one.
    void keep(uint64_t position, int64_t ticks);
    // Every other PCR kept, the first and the last staying; the spacing of those kept after it
    // doubles.
    void thin();
    static int64_t between(const Anchor& from, const Anchor& to, uint64_t position);
    // The positions of its first kept PCR and its last PCR within [from, to]; none without two.
    std::optional<std::pair<uint64_t, uint64_t>> pcrsWithin(uint64_t from, uint64_t to) const;

    uint16_t pid_;
    size_t maxKept_;
    uint64_t firstPosition_ = 0;
    uint64_t lastSeen_ = 0;  // the position of its last PCR, sound or not
    LastPcr last_;           // the last PCR a sound step may start from
    LastPcr leftOut_;        // a PCR since, whose step from last_ was no sound one (seen: one is held)
    uint64_t longestGap_ = 0;
    int64_t lastTicks_ = 0;  // the time of last_
    // The rate a step over 100 ms is held against: the sound steps until they cover a second, the
    // steps of at most 100 ms from then on. The last sound step, whose rate bridges a jump and
    // times the stream past the last PCR.
    uint64_t measuredBytes_ = 0;
    uint64_t measuredTicks_ = 0;
    uint64_t lastStepBytes_ = 0;
    uint64_t lastStepTicks_ = 0;
    uint32_t soundSteps_ = 0;
    uint64_t soundBytes_ = 0;
    std::vector<Anchor> anchors_;  // ascending positions, non-decreasing times; 2 or more once started
    std::vector<Stretch> stretches_;  // ascending, apart, at most kMaxStretches
    uint64_t anchorSpacing_;  // doubles each time the kept PCRs are thinned
};

}  // namespace orv
