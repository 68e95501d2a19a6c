#pragma once

// The time of one PID's PCRs, as the stream clock keeps it: from the PID's first sound step
// (forward, without discontinuity_indicator, at most a second apart, no faster than any transport
// stream runs), the PCRs kept to time positions by (thinned to every other one when there are too
// many), and what its steps measured.
//
// A PCR is judged with its neighbours, never by the length of one step alone: a PCR whose step from
// the line is not borne out by the bytes is pending, in a run of PCRs that agree with each other,
// until the PCRs after it say what it was. The line keeps its last sound PCR and, after it, the
// runs pending (at most kMaxRuns: past them the earliest run is left out). A new PCR is
// judged by its step from the line's last PCR (classifyPcrStep at the rate measured: Sound for an
// interval or the PID's spacing, Doubtful for a step of at most 100 ms forward far off the bytes,
// Unsound for a jump, the clock going back, a repeat or faster than any transport stream) and by
// whether it goes on from a run pending: a sound step from the run's last PCR (at the rates the
// line and the run showed), where the step from the line is not sound, or the run's PCRs already
// agree with each other (the fifth PCR of a run 60 ms ahead steps 160 ms from the line over 100 ms
// of bytes, in keeping with them, and 20 ms from the run over 20 ms of them), or the step from the
// run is closer to the bytes at the rate measured than the one from the line (a PCR a tick after
// the one before is no run the next goes on from):
//
//                         | goes on from a run      | from none
//   step from the line    |                         |
//   ----------------------+-------------------------+-----------------------------
//   Sound                 | Hold (the run grows)    | Keep
//   Doubtful              | Hold (the run grows)    | Hold (a run of its own)
//   Unsound               | Hold (the run grows)    | LeaveOut (a run of its own)
//
// - Keep: the PCR rejoins the line (a sound step from its last PCR, which spans every byte since);
//   every run pending was strays, left out, however many PCRs they held: two strays that agree
//   with each other do not vouch for each other.
// - Hold: the PCR goes on from the earliest run it steps soundly from, or starts a run when its
//   step from the line is at most 100 ms forward (a stray value, or a stream whose rate varies).
// - LeaveOut: the PCR starts a run from an unsound step (a stray, or where the clock jumped).
// A run held whose second PCR keeps the rate of the run's first step, far off the rates the line
// showed, is the stream's rate changing (a stray value ahead is followed by steps at the line's
// rate): its PCRs go on the line at once.
// A run the later PCRs go on from until it holds kMaxRun PCRs is the line's: one started by Hold
// goes on the line step by step (the stream's rate varied), one started by LeaveOut is where the
// clock jumped (its time base changed unsignalled): the bytes up to its first PCR are bridged at
// the rate measured. The other runs were strays. A run still pending at the end of the input, or
// when a discontinuity_indicator starts a new time base, is left out: nothing after it said what
// it was.
// One more rule reaches back over the line's last step: a PCR whose clock went back from the
// line's last PCR while it steps soundly from the PCR before that one shows the last one a stray
// that happened to step soundly (a value ahead at the very start, before any rate is measured,
// or after the stream's rate changed, within the rates shown): that PCR is taken off the line,
// the runs held after it are left out with it (strays that agreed with it), and the new one goes
// on in its place. So the line is what the first sound steps agree on, not
// the stream's first PCRs. Before the line has a step, nothing is measured: any forward step of
// at most a second is sound, and two PCRs of a run that agree with each other start the line from
// the first of them (the stream's first PCR, which neither steps soundly from, was a stray).
// Memory: at most kMaxRuns runs of fewer than kMaxRun PCRs each are pending, and one step's worth
// of what the line's last step changed is kept to take it back.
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
    // A run pending that the PCRs after it go on from until it holds kMaxRun PCRs is the line's;
    // runs of fewer are left out when a later PCR rejoins the line. At most kMaxRuns runs are
    // pending (strays each of its own, a jump among them): past them the earliest is left out.
    static constexpr size_t kMaxRun = 8;
    static constexpr size_t kMaxRuns = 4;

    // How a step from one PCR to a later one stands: before the time line started, Sound when it
    // may start it (firstStepBytes); after, by classifyPcrStep at the rate measured: Sound for an
    // interval or the PID's spacing, Doubtful for a step of at most 100 ms far off the bytes,
    // Unsound for a jump.
    enum class Grade { Sound, Doubtful, Unsound };
    // What a PCR does, by its step from the line's last PCR and whether it goes on from a run
    // pending (see the table above).
    enum class Verdict { Keep, Hold, LeaveOut };
    static constexpr Verdict verdict(Grade fromLine, bool goesOnFromRun)
    {
        if (goesOnFromRun || fromLine == Grade::Doubtful)
            return Verdict::Hold;
        return fromLine == Grade::Sound ? Verdict::Keep : Verdict::LeaveOut;
    }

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
    // The PCR just given when the time line holds it (Verdict::Hold: in a run the PCRs after it
    // judge), by its position; none when it went on the line or was left out (a PCR too soon
    // after the one before, a jump) until a later PCR shows the line going on from it.
    std::optional<uint64_t> heldPosition() const;
    // The last PCR that the PCRs after it showed to be a stray (the last of a run left out, a PCR
    // taken off the line, or one a new time base passed over), by its position: the PCR before the
    // one just given when that one showed it; none before the first.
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

    // PCRs after the line's last that agree with each other: each steps soundly from the one before
    // it in the run, at the rates the line measured and the run's own steps (its first step too
    // when that was at most 100 ms forward: a run that goes on the line steps from the line).
    struct Run {
        std::vector<LastPcr> pcrs;
        PcrMeasure measured;
        bool fromJump = false;  // its first PCR was left out (Verdict::LeaveOut), not held
    };
    // What the line's last step changed, to take it back when a later PCR shows its PCR a stray
    // (with the runs held after it); valid until the line moves or starts a new time base.
    struct LastStep {
        bool valid = false;
        LastPcr from;
        int64_t fromTicks = 0;
        PcrMeasure measured;
        uint64_t stepBytes = 0;
        uint64_t stepTicks = 0;
        Stretch stretch{};       // the last stretch before the step, when the step extended it
        bool newStretch = false;  // the step started a stretch
    };

    Grade grade(const LastPcr& from, uint64_t position, uint64_t pcr, const PcrMeasure& measured) const;
    Grade grade(const LastPcr& from, uint64_t position, uint64_t pcr) const { return grade(from, position, pcr, measured_); }
    // How far the step's ticks are from its bytes at the rate measured.
    uint64_t offTheBytes(const LastPcr& from, uint64_t position, uint64_t pcr) const;
    // The clock went back from the line's last PCR to this one, which steps soundly from the PCR
    // before it: the line's last PCR was a stray.
    bool replacesLast(uint64_t position, uint64_t pcr) const;
    // Takes the line's last step back (its PCR a stray).
    void takeBack();
    // The line goes on to the PCR by a sound step from last_ (its first, or one more).
    void goOn(uint64_t position, uint64_t pcr);
    // The PCR goes on from a run pending; the run, once full, goes on the line (true then).
    bool grow(size_t run, uint64_t position, uint64_t pcr);
    // The PCR starts a run of its own: held (its step from the line at most 100 ms forward) or left
    // out (an unsound step); past kMaxRuns runs pending the earliest is left out.
    void startRun(uint64_t position, uint64_t pcr, bool fromJump);
    // A full run goes on the line (bridged to its first PCR when that was left out); the others
    // were strays.
    void take(size_t run);
    // Every run pending was strays.
    void leaveOutPending();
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
    std::vector<Run> pending_;  // the runs after last_, by their first PCRs; kMaxRuns at most
    bool lastPending_ = false;  // the PCR just given is held (see heldPosition)
    LastStep lastStep_;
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
