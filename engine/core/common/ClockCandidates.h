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
// The vote on the candidates' rates follows two rules, in order (kVoteRules, in the .cpp): the
// first whose voters include a candidate with a sound step decides, and a candidate that is no
// voter of that rule has no say:
// 1. the PCR PIDs the PMTs of listed programs name vote, each weighing one: the clocks of a
//    multiplex's programs that agree outvote the one that does not, whichever comes first;
// 2. only where no named PID has a sound step, the PIDs nobody names vote, each side weighing the
//    stream its sound steps covered, a stretch counted once however many of its PIDs cover it: a
//    crowd of PIDs over one stretch weighs that stretch, stray packets next to nothing.
// A voter is outvoted when two or more voters disagree with its clock (PcrTimeline::agreesWith: the
// time they count over the stream both cover) and their side weighs more than it and the voters
// that agree with it. The vote is taken where
// its result is needed (at a PCR of a named candidate that could be chosen, and when the ranking is
// asked for), and then again only when a candidate had a sound step, won a place or was named since
// the last: a candidate's name is asked at each of its PCRs, every candidate's before a vote (a PMT
// names its PCR PID between two of its PCRs).
//
// Choice, at a PCR of a candidate:
// - a named candidate that is not outvoted, with more than one sound step and its rate measured
//   over a second (by then the PMTs of the other programs and their PCRs have come, and rates a
//   percent apart are told apart), chooses by name: of the named candidates not outvoted, the one
//   the names would have chosen first (firstNamed);
// - else, once the candidate's PCRs cover kChoiceWaitBytes of stream, the candidate ranked first
//   is chosen when it has more than one sound step.
// The ranking, which also picks the candidate that times the stream until the choice (and at the
// end of an input too short for one): the one the names would choose now, when there is one; else,
// among the candidates with a sound step, those not outvoted first, then those outvoted, then
// those without a say, then the most sound steps, the most bytes they cover, the lowest PID.
//
// Memory: the last PCR of each of the 8192 PIDs and its place (144 KiB), and the candidates' PCRs
// (at most kMaxCandidatePcrs each) and stretches (at most PcrTimeline::kMaxStretches each):
// bounded, and given back once the clock has chosen. The cost of a PCR: that of its PID's time
// line and a look at its name; for a PID without a place while every place is held a look over the
// candidates; and where a vote is taken, a look at every candidate's name and a comparison of each
// voter's rate with the others' (under the second rule also a pass over their stretches in stream
// order for each voter).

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

    // namedAt: where a PMT of a listed program named the PID its PCR_PID, so far (none: none has).
    explicit ClockCandidates(StreamClock::PcrPidNamed namedAt);
    ~ClockCandidates();
    ClockCandidates(const ClockCandidates&) = delete;
    ClockCandidates& operator=(const ClockCandidates&) = delete;

    // A PCR (27 MHz, below the PCR's modulo) of a PID below 8192 at a position. Follows the PID
    // when it holds a place or wins one. The candidate to choose as the reference now, or null.
    const PcrTimeline* onPcr(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator);
    // The candidate ranked first (the vote taken again when a candidate changed since the last);
    // null while none has a sound step.
    const PcrTimeline* best();
    // Gives up the candidate (the one chosen) to the caller.
    std::unique_ptr<PcrTimeline> take(const PcrTimeline& chosen);

    // The PIDs followed.
    size_t size() const { return candidates_.size(); }
    const PcrTimeline* find(uint16_t pid) const;

private:
    // How a candidate stands in the vote, in the order the ranking puts them.
    enum class Standing { NoSay, Outvoted, NotOutvoted };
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
        Standing standing = Standing::NoSay;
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
    // Asks the names of the candidates' PIDs again, and takes the vote again when one changed or
    // a candidate did since the last.
    void takeVote();
    // Takes the vote (every candidate's standing) and ranks the candidates.
    void vote();
    // Of the named candidates with more than one sound step, not outvoted, the one its name would
    // have chosen first had every name been known where its PMT came: at the first of its PCRs
    // past both its name and its second sound step, when one came (a name judged late, at the
    // first PAT, names a PID from before); null when none is.
    const PcrTimeline* firstNamed() const;
    const PcrTimeline* choice(const Candidate& candidate);

    StreamClock::PcrPidNamed namedAt_;
    std::vector<Candidate> candidates_;
    std::vector<int16_t> places_;       // PID -> index in candidates_, -1 for none
    std::vector<Sighting> sightings_;   // PID -> its last PCR
    const PcrTimeline* best_ = nullptr;  // ranked first at the last vote
    bool voteDue_ = false;               // a candidate changed since the last vote
};

}  // namespace orv
