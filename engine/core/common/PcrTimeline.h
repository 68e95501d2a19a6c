#pragma once

// The time of one PID's PCRs, as the stream clock keeps it: from the PID's first sound step
// (forward, without discontinuity_indicator, at most a second apart, no faster than any transport
// stream runs), the PCRs kept to time positions by (thinned to every other one when there are too
// many), and what its steps measured.
//
// A PCR is judged with its neighbours, never by the length of one step alone: which PCR is the
// point left out is decided when the next PCR comes.
// - A step from the last PCR of the line that the bytes bear out (classifyPcrStep: an interval or
//   the PID's spacing at the rate measured) puts the PCR on the line at once.
// - A step of at most 100 ms forward that is far off the bytes at the rate measured (a value
//   60 ms ahead, or a stream whose rate varies) holds the PCR until the next one: when the step
//   from it to the next is unsound while the one from the line to the next is borne out, the
//   PCRs around it agree with each other and not with it, and it was a stray value, left out;
//   otherwise it goes on the line. A PCR still held at the end of the input, or when a
//   discontinuity_indicator starts a new time base, is left out: nothing after it said what it
//   was.
// - A PCR whose step from the line is unsound (the clock going back, a jump far off the bytes,
//   faster than any transport stream: a tick after the one before, a repeat) is left out and kept
//   (the last kMaxLeftOut of them) until a later PCR shows which one the line goes on from: the
//   line's own last PCR when the later one steps soundly from it (those between were strays, and
//   the sound step spans every byte from the line's last PCR), else the earliest PCR left out the
//   later one steps soundly from, where the clock jumped (its time base changed unsignalled): the
//   bytes up to it are bridged, and the PCRs left out between were strays.
// A PCR with discontinuity_indicator starts a new time base at once.
//
// Between two PCRs a position's time is interpolated from the bytes; a jump (a signalled
// discontinuity, or one the PCRs after it showed) is bridged at the rate the sound steps measured
// (classifyPcrStep's, never that of one step, which may be a stray's). Before the first PCR a
// position is timed at the rate of the first step, after the line's last PCR at the rate of the
// last sound step (so a PCR left out or held at the end changes no time given). Positions are
// bytes of the stream as routed, times 27 MHz ticks from the first PCR kept (see StreamClock).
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

#include "engine/core/common/StreamClock.h"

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
    // The PCRs left out that are kept until a later one shows whether the line goes on from one of
    // them (a jump followed by strays): past them the earliest goes.
    static constexpr size_t kMaxLeftOut = 4;

    // Keeps at most maxKept PCRs (2 or more).
    PcrTimeline(uint16_t pid, size_t maxKept);

    // The bytes of the step from one PCR of a PID to the next when it is sound enough to start a
    // time line (forward, without discontinuity_indicator, at most a second apart, the position
    // after); 0 when it starts none.
    static uint64_t firstStepBytes(uint64_t fromPosition, uint64_t fromPcr, uint64_t position, uint64_t pcr,
                                   bool discontinuityIndicator);

    uint16_t pid() const { return pid_; }
    // One more PCR of the PID (27 MHz, below the PCR's modulo); a position not after the last one
    // is none. True when the line moved on by a sound step (the first, or one more): to the PCR it
    // held, which this one showed to be no stray, or to this one, from the line's last PCR or from
    // a PCR left out that this one shows to have started a new time base.
    bool onPcr(uint64_t position, uint64_t pcr, bool discontinuityIndicator);
    // The PCR held until the next one says whether it is a stray (its step from the line was at
    // most 100 ms forward but far off the bytes), by its position; none while none is.
    std::optional<uint64_t> heldPosition() const;
    // The last PCR, held or left out, that the PCRs after it showed to be a stray (or that a new
    // time base passed over), by its position: the PCR before the one just given when that one
    // showed it; none before the first.
    std::optional<uint64_t> lastStrayPosition() const { return lastStray_; }
    // What its sound steps measured, that its steps are held against (empty before the first).
    const PcrMeasure& measured() const { return measured_; }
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

    // How the step from one PCR to a later one stands: before the time line started, Sound when it
    // may start it (firstStepBytes); after, by classifyPcrStep at the rate measured so far: Sound
    // for an interval or the PID's spacing, Doubtful for a step of at most 100 ms far off the
    // bytes, Unsound for a jump.
    enum class Grade { Sound, Doubtful, Unsound };
    Grade grade(const LastPcr& from, uint64_t position, uint64_t pcr) const;
    // The line goes on to the PCR from last_, or from the PCR left out it steps from: a sound step,
    // the PCR held when the step is doubtful, or left out when there is none. True on a sound step.
    bool goOn(uint64_t position, uint64_t pcr);
    // The first sound step, from last_ to the position.
    void start(uint64_t position, uint64_t pcr);
    // A sound step from last_ to the position: the time moves on by its ticks.
    void step(uint64_t position, uint64_t pcr);
    // A new time base at the PCR: the time from last_ runs on to it at the rate measured.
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
    LastPcr last_;           // the line's last PCR, which the next sound step starts from
    LastPcr held_;           // a PCR since, whose step from last_ was doubtful (seen: one is held)
    std::vector<LastPcr> leftOut_;  // PCRs since, whose steps were unsound: in stream order, at most kMaxLeftOut
    std::optional<uint64_t> lastStray_;  // see lastStrayPosition
    uint64_t longestGap_ = 0;
    int64_t lastTicks_ = 0;  // the time of last_
    // The rate steps are held against, and jumps bridged at: the sound steps until they cover a
    // second, the steps of at most 100 ms from then on. The last sound step, whose rate times the
    // stream past the last PCR.
    PcrMeasure measured_;
    uint64_t lastStepBytes_ = 0;
    uint64_t lastStepTicks_ = 0;
    uint32_t soundSteps_ = 0;
    uint64_t soundBytes_ = 0;
    std::vector<Anchor> anchors_;  // ascending positions, non-decreasing times; 2 or more once started
    std::vector<Stretch> stretches_;  // ascending, apart, at most kMaxStretches
    uint64_t anchorSpacing_;  // doubles each time the kept PCRs are thinned
};

}  // namespace orv
