#pragma once

// The stream's own time in one scan, the one source of every time figure the scan reports
// (repetition intervals, how long a capture ran after a table became due, durations and rates):
// never the wall clock, so a file gives the same figures on every run and every machine.
//
// Positions are the bytes of the stream as routed: 188 for each packet the demultiplexer routed,
// whatever the stride, so bytes outside packets (junk, lost sync) never lengthen the capture. The
// n-th packet routed is at n x 188.
//
// Time is that of one reference PCR PID, as a demultiplexer keeps it: the first PID whose two
// consecutive PCRs are a sound step (forward, without discontinuity_indicator, at most a second
// apart) becomes the reference for the rest of the scan. Between two of its PCRs a position's time
// is interpolated from the bytes; a step of the reference that is no spacing of the clock (a
// signalled discontinuity, the clock going back or jumping far off the bytes) is bridged at the
// rate of its last sound step, so the stream's time runs on without a gap. Before the reference's
// first PCR a position is timed at the rate of its first step, after its last one at the rate of
// its last sound step. Without a reference (no PID with two PCRs in a sound step) no position has
// a time: every figure that needs one is unknown, never 0.
//
// Threads: the demux read thread moves the position and feeds the PCRs (under the packet router's
// lock); position() may be read from any thread, the times from any thread too (they take the
// clock's own lock, never held for long).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace orv {

// How one PCR of a PID follows the one before it (27 MHz ticks forward, modulo the PCR's wrap; the
// bytes of stream between the two packets; the PID's rate so far from its sound steps).
enum class PcrStepKind {
    Interval,  // at most 100 ms: a regular PCR interval
    Spacing,   // longer, but the clock's own spacing: it matches the bytes between the two PCRs
    Jump,      // a signalled discontinuity, the clock going back, or a step far off the bytes
};

// A step of the clock over 100 ms is the PID's spacing when it matches the bytes between the two
// PCRs at the rate the PID measured (within a factor of two), once its sound steps cover a second;
// before that, a forward step of up to a second is taken as spacing.
PcrStepKind classifyPcrStep(uint64_t ticks, uint64_t bytes, bool discontinuityIndicator, uint64_t measuredTicks,
                        uint64_t measuredBytes);

class StreamClock {
public:
    static constexpr uint64_t kTicksPerSecond = 27000000;  // the PCR's 27 MHz
    static constexpr uint64_t kTicksPerMs = kTicksPerSecond / 1000;
    static constexpr uint64_t kPacketBytes = 188;
    // The PCR runs modulo 2^33 x 300 ticks (a 33-bit base at 90 kHz and a 300-step extension).
    static constexpr uint64_t kPcrModulo = (uint64_t(1) << 33) * 300;
    // The reference's PCRs are kept at least this far apart (20 ms): a PID that carries a PCR in
    // every packet holds no more than 50 a second, and a time between two kept PCRs is interpolated
    // over at most that much more of the stream.
    static constexpr uint64_t kAnchorSpacingTicks = 20 * kTicksPerMs;
    // At most this many PCRs are kept (256 KiB): a stream that runs longer (5 minutes at 20 ms)
    // keeps every other one, and from then on PCRs twice as far apart, so the clock's memory stays
    // bounded however long the input; its times are interpolated over longer stretches instead
    // (and a time already given may then be given a little otherwise).
    static constexpr size_t kMaxKeptPcrs = size_t(1) << 14;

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

    // The PID whose PCRs give the time; none while no PID does.
    std::optional<uint16_t> referencePid() const;
    // The stream time of a position in 27 MHz ticks (the reference's first PCR is 0; a position
    // before it is negative); none without a reference.
    std::optional<int64_t> ticksAt(uint64_t position) const;
    // The stream time from one position to a later one (0 when `to` is not later), in ticks and
    // in whole milliseconds; none without a reference.
    std::optional<uint64_t> ticksBetween(uint64_t from, uint64_t to) const;
    std::optional<uint64_t> msBetween(uint64_t from, uint64_t to) const;
    // From a position to the current one.
    std::optional<uint64_t> msSince(uint64_t from) const { return msBetween(from, position()); }
    // The whole capture so far: from its start to the current position.
    std::optional<uint64_t> captureTicks() const { return ticksBetween(0, position()); }
    std::optional<uint64_t> captureMs() const { return msBetween(0, position()); }
    // Bytes per second of the capture (its bytes over its time); none without a time, or when no
    // time passed.
    std::optional<uint64_t> byteRate() const;
    // The positions up to this one have the time they keep (the last PCR of the reference kept);
    // a later position's time is extrapolated and may still change. None without a reference.
    std::optional<uint64_t> settledPosition() const;
    // The reference's PCRs the clock keeps to time positions by (at most kMaxKeptPcrs).
    size_t keptPcrCount() const;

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

    // Under mutex_.
    void choose(uint16_t pid, const LastPcr& previous, uint64_t position, uint64_t pcr, uint64_t ticks);
    void follow(uint64_t position, uint64_t pcr, bool discontinuityIndicator);
    // Keeps the PCR the reference just gave when it is far enough from the last kept one.
    void keep(uint64_t position, int64_t ticks);
    std::optional<int64_t> ticksAtLocked(uint64_t position) const;
    static int64_t between(const Anchor& from, const Anchor& to, uint64_t position);

    std::atomic<uint64_t> position_{0};
    mutable std::mutex mutex_;
    // Until a reference is chosen: the last PCR of every PID (made on the first PCR of a scan).
    std::vector<LastPcr> candidates_;
    bool hasReference_ = false;
    uint16_t referencePid_ = 0;
    LastPcr last_;          // the reference's last PCR
    int64_t lastTicks_ = 0;  // its time
    // The reference's sound steps (intervals and spacing): their bytes and time, the rate a longer
    // step is held against; and the last of them, whose rate bridges a jump and times the stream
    // past the last PCR.
    uint64_t measuredBytes_ = 0;
    uint64_t measuredTicks_ = 0;
    uint64_t lastStepBytes_ = 0;
    uint64_t lastStepTicks_ = 0;
    std::vector<Anchor> anchors_;  // ascending positions, non-decreasing times; 2 or more once chosen
    uint64_t anchorSpacing_ = kAnchorSpacingTicks;  // doubles each time the kept PCRs are thinned
};

}  // namespace orv
