#pragma once

// The PIDs the stream clock follows before it chooses its reference, each with a time line of its
// own (PcrTimeline), and the rule it chooses by.
//
// Places. At most kMaxCandidates PIDs are followed. What holds a place is a PID's claim, compared
// in this order: that it still sends PCRs (a candidate whose last PCR came more than twice its
// longest gap between two PCRs ago has stopped; a single PCR shows no gap), that a PMT named it its
// PCR_PID, and the stream its sound steps cover. A PID without a place takes that of the candidate
// with the weakest claim (of equal ones, the one whose last PCR came longest ago) when its own
// claim is stronger. Its claim counts the step from its PCR before: the last PCR of every PID is
// remembered, and the time line a place starts holds that PCR too. So:
// - a PID a PMT names takes the place of a PID that stopped, else of the candidate with the least
//   sound stream among those no PMT named; only when every place holds a named PID still sending
//   with at least its own sound stream does it wait (for its next PCR, or for one to stop);
// - a PID that stopped sending holds its place against none that sends;
// - a place never changes hands between equal claims, and the claims held only grow while their
//   PIDs send: however many PIDs send in turn, the candidates with the strongest keep their places
//   and get their next PCRs (handing a PID without a place that of the candidate whose last PCR
//   came longest ago would, in a round of more PIDs than places, take each place just before its
//   PID's next PCR).
//
// Choice, at a PCR of a candidate:
// - a named candidate with more than one sound step is chosen unless outvoted: two or more other
//   candidates disagree by far with its rate (by a factor of two or more), and the stream their
//   sound steps cover is more than that its own and those of the candidates that agree with it
//   cover. A stretch of stream counts once on a side however many of its PIDs cover it, so a
//   crowd of PIDs over one stretch weighs that stretch: it never outvotes a named PID that covers
//   more of the stream, and stray packets, which cover next to nothing, never outvote the stream's
//   own PCR PIDs;
// - else, once the candidate's PCRs cover kChoiceWaitBytes of stream, the candidate ranked first
//   is chosen when it has more than one sound step.
// The ranking, which also picks the candidate that times the stream until the choice: among the
// candidates with a sound step, those not outvoted before those that are, then the most sound
// steps, the most bytes they cover, the lowest PID.
//
// Memory: the last PCR of each of the 8192 PIDs and its place (144 KiB), the candidates' PCRs (at
// most kMaxCandidatePcrs each) and stretches (at most PcrTimeline::kMaxStretches each), and the
// stretches of the two sides of a vote (16 KiB): bounded, and given back once the clock has chosen.
// The cost of a PCR: that of its PID's time line, for a PID without a place while every place is
// held a look over the candidates, and for a named candidate a vote (a look over the candidates,
// and the overlaps of their stretches counted only when the sum of those that disagree outweighs
// its own).

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/common/PcrTimeline.h"
#include "engine/core/common/StreamClock.h"

namespace orv {

class ClockCandidates {
public:
    // The PIDs followed, and the PCRs kept of each (thinned as the reference's are): 8 KiB a
    // candidate.
    static constexpr size_t kMaxCandidates = 64;
    static constexpr size_t kMaxCandidatePcrs = 512;
    // How much stream a candidate's PCRs cover before the clock chooses without a PMT's word: as
    // many packets as a receiver watches for a PAT (12 MB; 2.5 s of a 40 Mbit/s multiplex).
    static constexpr uint64_t kChoiceWaitBytes = (uint64_t(1) << 16) * StreamClock::kPacketBytes;

    ClockCandidates();
    ~ClockCandidates();
    ClockCandidates(const ClockCandidates&) = delete;
    ClockCandidates& operator=(const ClockCandidates&) = delete;

    // A PCR (27 MHz, below the PCR's modulo) of a PID below 8192 at a position; named: a PMT has
    // named the PID its PCR_PID so far. Follows the PID when it holds a place or wins one. The
    // candidate to choose as the reference now, or null.
    const PcrTimeline* onPcr(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator, bool named);
    // The candidate ranked first; null while none has a sound step.
    const PcrTimeline* best() const;
    // Of the named candidates (namedAt: where a PMT named the PID) with more than one sound step,
    // not outvoted, the one its name would have chosen first had every name been known where its
    // PMT came: at the first of its PCRs past both its name and its second sound step, when one
    // came (a name judged late, at the first PAT, names a PID from before). Asked once a named
    // candidate is chosen at its PCR, which is among them when its name chose it; null when none
    // is (the ranking chose it, every candidate outvoted).
    const PcrTimeline* firstNamed(const StreamClock::PcrPidNamed& namedAt) const;
    // Gives up the candidate (the one chosen) to the caller.
    std::unique_ptr<PcrTimeline> take(const PcrTimeline& chosen);

    // The PIDs followed.
    size_t size() const { return candidates_.size(); }
    const PcrTimeline* find(uint16_t pid) const;

private:
    // What holds a place, compared field by field (the stronger claim is the greater).
    struct Claim {
        bool sending = false;
        bool named = false;
        uint64_t soundBytes = 0;
        auto operator<=>(const Claim&) const = default;
    };
    struct Candidate {
        std::unique_ptr<PcrTimeline> timeline;
        bool named = false;
        uint64_t secondStepAt = kNone;  // the PCR that made its second sound step
    };
    // The last PCR of a PID.
    struct Sighting {
        uint64_t position = 0;
        uint64_t pcr = kNone;
    };
    static constexpr uint64_t kNone = ~uint64_t(0);
    static constexpr size_t kPids = 8192;

    // The candidate of the PID the PCR places (made, or put in the place of another); null when its
    // claim wins none.
    Candidate* place(uint16_t pid, const Sighting& before, uint64_t position, uint64_t pcr,
                     bool discontinuityIndicator, bool named);
    Claim claim(const Candidate& candidate, uint64_t position) const;
    // Two or more candidates disagree by far with its rate and outweigh it and those that agree.
    bool outvoted(const PcrTimeline& timeline) const;
    // The stream the stretches cover, each byte once (they are put in stream order).
    static uint64_t coveredOnce(std::vector<PcrTimeline::Stretch>& stretches);
    const PcrTimeline* choice(const Candidate& candidate) const;

    std::vector<Candidate> candidates_;
    std::vector<int16_t> places_;       // PID -> index in candidates_, -1 for none
    std::vector<Sighting> sightings_;   // PID -> its last PCR
    // The candidate ranked first as the candidates stand: worked out when asked after a PCR changed
    // the ranking (a sound step, or a place given).
    mutable const PcrTimeline* best_ = nullptr;
    mutable bool bestKnown_ = true;
    // The stretches of the two sides of a vote, kept for the next (at most kMaxCandidates x
    // PcrTimeline::kMaxStretches between them).
    mutable std::vector<PcrTimeline::Stretch> agreeing_;
    mutable std::vector<PcrTimeline::Stretch> disagreeing_;
};

}  // namespace orv
