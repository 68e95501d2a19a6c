#pragma once

// The stream's own time in one scan, the one source of every time figure the scan reports
// (repetition intervals, how long a capture ran after a table became due, durations and rates):
// never the wall clock, so a file gives the same figures on every run and every machine.
//
// Positions are the bytes of the stream as routed: 188 for each packet the demultiplexer routed,
// whatever the stride, so bytes outside packets (junk, lost sync) never lengthen the capture. The
// n-th packet routed is at n x 188.
//
// Time is that of one reference PCR PID, as a receiver keeps it: the PCR PID a PMT names. Until
// the clock chooses, it follows the PIDs that carry PCRs as candidates (ClockCandidates, which
// says how its places are given: at most kMaxCandidates of them, a PID a PMT names finds one, a
// PID that stopped sending PCRs holds none against one that sends, and however many PIDs send in
// turn the candidates with the strongest claim keep theirs), each with its own time line
// (PcrTimeline) from its first sound step (forward, without discontinuity_indicator, at most a
// second apart, and no faster than kMaxBytesPerSecond), and ranks them by a vote on their clocks
// (see ClockCandidates): the PCR PIDs the PMTs of listed programs name (0x1FFF, no PCR, names
// none) vote first, each weighing the programs that name it, so the clocks of a multiplex's
// programs that agree outvote the one that does not, however many of them share a PCR PID; the PIDs nobody names vote only where no named PID has a sound step, each
// group of them weighing the sound steps it took over the stream it shares with the other (each
// stretch once), so stray PIDs never outvote a named PCR PID, a PID that jumps often keeps the
// clock against strays with a fraction of its steps, and a crowd of PIDs over one stretch weighs
// as one.
//
// The vote stays open until the choice's wait ends: once a candidate's PCRs cover
// ClockCandidates::kChoiceWaitBytes of stream (as many packets as a receiver watches for a PAT;
// setChoiceWait lowers it for a test), the candidate ranked first is chosen, when it has more than
// one sound step, and the choice is final. So the programs whose PMTs come within the wait all
// vote, whichever came first, and a clock that led before they came is ranked again when they
// disagree with it. Until then (and at the end of an input too short for the wait), a time is that
// of the candidate ranked first: of the named ones not outvoted the one the names would have chosen
// first (PcrPidNamed), else the one not outvoted with the most sound steps (then the most bytes
// covered by them, then the lowest PID); a time given before the choice may then change, and
// nothing is settled. Without a candidate with a sound step no position has a time: every figure
// that needs one is unknown, never 0. A stray PID that carries a PCR or two before the stream's own
// PCR PIDs therefore never times the stream, and the time lines of the candidates do not depend on
// one another (but for where one starts: at its PID's first PCR, or, when others held every place
// then, at the PCR before the one that won it a place): a capture that starts with anything has the
// same time as without it.
//
// Named PCR PIDs whose clocks disagree are a case of their own: no vote can settle two of them
// alone, a majority that outvotes one still leaves a program whose clock is off, and a PMT may name
// a PCR PID only after the choice. So the clock follows the PCR PIDs on after it chose, and
// namedClocks() holds every PCR PID a PMT names, whenever it was named, to the clock that times the
// stream: the rate each clock gives the stream, whether it agrees, and whether the named clocks
// outvote the one that times it, so that the PCR list can say so.
//
// On its time line, between two PCRs of the PID a position's time is interpolated from the bytes. A
// PCR is judged with its neighbours (see PcrTimeline): a step the bytes bear out puts it on the line;
// one of at most 100 ms far off the bytes, or an unsound one, makes it pending, with the PCRs after
// it that agree with it (a run), until a later PCR says what they were: one that rejoins the line
// before the run shows the run strays (the points left out, however many, never the PCRs around
// them); a run the later PCRs go on from is the line's. A PCR left out is a point, never the bytes
// around it: the next sound step spans the stream from the line's last PCR (a PCR one tick after
// the one before changes no figure). A step that is no spacing of the clock (a signalled
// discontinuity, the clock going back or jumping far off the bytes, for good: the PCRs after it go
// on from it) is bridged at the rate the sound steps measured,
// so the stream's time runs on without a gap. The rate steps are held against is measured over the
// PID's sound steps until they cover a second, from then on over its steps of at most 100 ms only,
// so that steps each longer than the last cannot raise it (a step stays at most twice as long as its
// bytes at that rate). Before the first PCR a position is timed at the rate of the first step, after
// the last sound one at the rate of the last sound step. Times are bounded by kTickLimit (far beyond
// any real capture): a position the clock would time past it has no time, so an input the clock
// cannot time gives unknown figures, never ones that wrapped around or a rate of 0.
//
// Threads: the demux read thread moves the position and feeds the PCRs (under the packet router's
// lock); position() may be read from any thread, the times from any thread too (they take the
// clock's own lock, never held for long).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orv {

class ClockCandidates;
class PcrTimeline;

// How one PCR of a PID follows the one before it (27 MHz ticks forward, modulo the PCR's wrap; the
// bytes of stream between the two packets; the rate the PID's steps are held against).
enum class PcrStepKind {
    Interval,     // at most 100 ms, in keeping with the bytes: a regular PCR interval
    OffTheBytes,  // at most 100 ms, far off the bytes: a stray value, or a stream whose rate varies
    Spacing,      // longer, but the clock's own spacing: it matches the bytes between the two PCRs
    Jump,         // a signalled discontinuity, the clock going back, or a step far off the bytes
};

// What a PID's sound steps measured, that its later steps are held against and its jumps bridged
// at: the ticks and bytes of the steps measured, and the slowest and the fastest of the recent ones
// (the most and the fewest ticks a byte), so that a stream whose rate varies keeps the rates it
// shows. The rates shown are those of the steps over the last second or two of the clock (the
// window being filled and the one before it): a stream whose rate changed for good holds its steps
// against the rate it runs at now, not one it ran at long ago, so that a stray value 60 ms ahead
// after a stream's rate doubled is as far off the bytes as before.
struct PcrMeasure {
    struct Shown {
        uint64_t slowestTicks = 0;
        uint64_t slowestBytes = 0;
        uint64_t fastestTicks = 0;
        uint64_t fastestBytes = 0;
        void add(uint64_t stepTicks, uint64_t stepBytes);
    };
    uint64_t ticks = 0;
    uint64_t bytes = 0;
    // The window being filled (until its steps cover kShownTicks), and the one before it.
    Shown window;
    Shown before;
    uint64_t windowTicks = 0;
    static constexpr uint64_t kShownTicks = 27000000;  // a second

    bool empty() const { return ticks == 0 || bytes == 0; }
    // The slowest and the fastest of the steps in the windows shown (this one and the one before).
    Shown shown() const;
    // One more step measured.
    void add(uint64_t stepTicks, uint64_t stepBytes);
};

// A step matches the bytes between its two PCRs when its ticks are within a factor of two of the
// bytes at the rate the PID measured. A step of at most 100 ms is an interval while nothing is
// measured yet, or when its ticks a byte lie within a factor of two of those its steps have shown
// (from half the fastest to twice the slowest); off them, the step alone cannot say whether its
// PCR is a stray or the stream's rate changed, and the PCR after it decides (PcrTimeline). A step
// over 100 ms is the PID's spacing when it matches the bytes, once the rate measured covers a
// second; before that, a forward step of up to a second is taken as spacing. A step whose bytes
// would run faster than any transport stream (StreamClock::kMaxBytesPerSecond) is no step of a
// clock, however short; nor is one of no time at all (a PCR repeated over bytes).
PcrStepKind classifyPcrStep(uint64_t ticks, uint64_t bytes, bool discontinuityIndicator, const PcrMeasure& measured);

// How the PMTs of listed programs name a PID their PCR_PID, so far: where one first did, and how
// many programs name it now, the weight of its clock in the vote. A PID that no listed program
// names any more (its program left the PAT, or its PMT names another since) is no program's clock:
// the clock takes it as a PID nobody names.
struct PcrPidNaming {
    uint64_t at = 0;        // the byte position of the first PMT that named it
    uint32_t programs = 1;  // the listed programs whose PMTs name it now
};

// A PCR PID the PMT of a listed program names, held to the clock that times the stream.
struct NamedClock {
    uint16_t pid = 0;
    std::optional<uint64_t> bytesPerSecond;  // the rate its clock gives the stream (PcrTimeline::byteRate)
    // Its clock agrees with the one that times the stream (which does): it disagrees only where it
    // disagrees, over stream they share, with that clock or with one that agrees with it.
    bool agrees = false;
};

// The named PCR PIDs held to the clock that times the stream.
struct NamedClocks {
    std::vector<NamedClock> clocks;  // by PID
    // The named clocks outvote the one that times the stream by the vote's own rule (clocks that
    // agree with each other, weighing two programs or more, more than the group it is in; it weighs
    // the programs that name it, one when none does): chosen before their PMTs came, or while every
    // clock was outvoted.
    bool timingOutvoted = false;
};

class StreamClock {
public:
    static constexpr uint64_t kTicksPerSecond = 27000000;  // the PCR's 27 MHz
    static constexpr uint64_t kTicksPerMs = kTicksPerSecond / 1000;
    static constexpr uint64_t kPacketBytes = 188;
    // A PCR step of at most 100 ms is a regular interval; a second of sound steps gives the rate a
    // longer one is held against.
    static constexpr uint64_t kIntervalTicks = 100 * kTicksPerMs;
    static constexpr uint64_t kRateSpanTicks = kTicksPerSecond;
    // The PCR runs modulo 2^33 x 300 ticks (a 33-bit base at 90 kHz and a 300-step extension).
    static constexpr uint64_t kPcrModulo = (uint64_t(1) << 33) * 300;
    // The fastest a transport stream runs: the largest rate the MPEG-2 systems layer can state
    // (maximum_bitrate: 22 bits in units of 50 bytes a second, 209,715,150 bytes a second, about
    // 1.68 Gbit/s), above every carrier of a transport stream. Two PCRs whose bytes would run
    // faster (one tick of 27 MHz a packet is 40 Gbit/s) are no step of any clock.
    static constexpr uint64_t kMaxBytesPerSecond = ((uint64_t(1) << 22) - 1) * 50;
    // The reference's PCRs are kept at least this far apart (20 ms): a PID that carries a PCR in
    // every packet holds no more than 50 a second, and a time between two kept PCRs is interpolated
    // over at most that much more of the stream.
    static constexpr uint64_t kAnchorSpacingTicks = 20 * kTicksPerMs;
    // At most this many PCRs are kept (256 KiB): a stream that runs longer (5 minutes at 20 ms)
    // keeps every other one, and from then on PCRs twice as far apart, so the clock's memory stays
    // bounded however long the input; its times are interpolated over longer stretches instead
    // (and a time already given may then be given a little otherwise).
    static constexpr size_t kMaxKeptPcrs = size_t(1) << 14;
    // The furthest time from the reference's first PCR the clock gives (over 5000 years): any
    // difference of two times fits in 64 bits.
    static constexpr int64_t kTickLimit = int64_t(1) << 62;

    // How the PMTs named the PID their PCR_PID, so far in the stream (none: no PMT has): asked on
    // the demux read thread at the PCRs of a candidate, so the choice depends on the bytes alone. A
    // name can come after its place (a PMT that came before the first PAT names its PID once that
    // PAT lists its program): of the named candidates the clock chooses the one the names would
    // have chosen first, had each been known where its PMT came.
    using PcrPidNamed = std::function<std::optional<PcrPidNaming>(uint16_t pid)>;

    StreamClock();
    ~StreamClock();
    StreamClock(const StreamClock&) = delete;
    StreamClock& operator=(const StreamClock&) = delete;

    // Set before the scans (empty: no PID is named, the clock always falls back).
    void setPcrPidNamed(PcrPidNamed named);
    // The choice's wait for the scans from now on (ClockCandidates::kChoiceWaitBytes unless a
    // test lowers it to reach the choice in a short stream).
    void setChoiceWait(uint64_t bytes);

    // Where the input is (demux read thread): one more packet routed, its position returned.
    uint64_t countPacket();
    // Sets the position the next packets continue from.
    void setPosition(uint64_t bytes) { position_.store(bytes, std::memory_order_relaxed); }
    // Bytes of the stream routed so far: the position of the last packet routed.
    uint64_t position() const { return position_.load(std::memory_order_relaxed); }

    // A packet whose adaptation field carries a PCR (the caller checked it), routed at position.
    // A packet with transport_error_indicator set gives none.
    void onPcrPacket(uint64_t position, uint16_t pid, const uint8_t* packet);
    // A PCR (27 MHz: base x 300 + extension) of a PID, in a packet at position.
    void onPcr(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator);
    // Forgets every PCR, for a new scan; the position stays (setPosition sets it).
    void reset();

    // The PID whose PCRs give the time (chosen, or until then the fallback); none while no PID does.
    std::optional<uint16_t> referencePid() const;
    // The stream time of a position in 27 MHz ticks (the reference's first PCR is 0; a position
    // before it is negative); none without a reference, or past kTickLimit.
    std::optional<int64_t> ticksAt(uint64_t position) const;
    // The stream time from one position to a later one (0 when `to` is not later), in ticks and
    // in whole milliseconds; none when either has no time.
    std::optional<uint64_t> ticksBetween(uint64_t from, uint64_t to) const;
    std::optional<uint64_t> msBetween(uint64_t from, uint64_t to) const;
    // From a position to the current one.
    std::optional<uint64_t> msSince(uint64_t from) const { return msBetween(from, position()); }
    // The whole capture so far: from its start to the current position.
    std::optional<uint64_t> captureTicks() const { return ticksBetween(0, position()); }
    std::optional<uint64_t> captureMs() const { return msBetween(0, position()); }
    // Bytes per second of the stream the reference's PCRs time (from its first PCR to its last,
    // so bytes before and after them, timed at the rate of one step, change nothing); none without
    // a reference, or when that rate is below a byte a second.
    std::optional<uint64_t> byteRate() const;
    // The positions up to this one have the time they keep (the last PCR of the reference kept);
    // a later position's time is extrapolated and may still change. None until the clock has
    // chosen its reference.
    std::optional<uint64_t> settledPosition() const;
    // The PCR PIDs a PMT names (asked now, on the caller's thread: at the end of the input, once
    // the demultiplexer has drained) with a sound step, by PID, each held to the clock that times
    // the stream over the PCRs of both so far (at the end of the input, over all of them); empty
    // while none has a time.
    NamedClocks namedClocks() const;
    // The reference's PCRs the clock keeps to time positions by (at most kMaxKeptPcrs).
    size_t keptPcrCount() const;

private:
    // The time line that times the positions: the reference, or until it is chosen the candidate
    // ranked first (under mutex_).
    const PcrTimeline* timing() const;

    std::atomic<uint64_t> position_{0};
    mutable std::mutex mutex_;
    PcrPidNamed named_;
    uint64_t choiceWait_;
    std::unique_ptr<PcrTimeline> reference_;       // once chosen
    std::unique_ptr<ClockCandidates> candidates_;  // from the first PCR on (after the choice, the others)
};

}  // namespace orv
