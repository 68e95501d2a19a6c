#pragma once

// The PIDs the stream clock follows, each with a time line of its own (PcrTimeline): before it
// chooses its reference, the vote on their clocks and the rule it chooses by; after, what every
// named PCR PID's clock says against the reference's.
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
// The vote. Who votes: the PCR PIDs the PMTs of listed programs name; only where none of them has
// a sound step, the PIDs nobody names. A candidate that does not vote has no say. The voters are
// grouped into clocks once a vote: each, in the vote's order, joins the first group whose every
// voter's clock agrees with its own (agreement), else starts one of its own; so a group's voters
// agree with each other, also where agreement does not carry over (A agrees with B and B with C,
// A not with C). A voter whose rate differs from another's over no stream both cover (Untested)
// joins no group of it: the vote has to choose, and in a stream of one rate a rate that differs is
// a clock that does. A group is outvoted when another outweighs it that weighs two or more:
// - a named voter weighs the programs whose PMTs name it (PcrPidNaming::programs): it is their
//   clock, so the clocks of a multiplex's programs that agree outvote the one that does not,
//   whichever comes first, and the five radio services of one PCR PID outvote two programs whose
//   PCR PIDs each keep a clock that is off;
// - the PIDs nobody names weigh what the two groups share: over the stream the sound steps of
//   both cover, the sound steps each group took there, each stretch of stream once (where several
//   of a group's PIDs cover it, the one with the most steps there counts). So a PID whose sound
//   steps are many times another group's keeps the clock however often it jumped, a crowd of PIDs
//   over one stretch weighs as its busiest PID there, and groups over stretches of their own
//   outvote nothing (the stream's rate may have changed in between); a group of one PID outvotes
//   nothing.
// One program alone outvotes nothing: two clocks of a program each that disagree with no third to
// decide (or several that each disagree with the rest) are a dispute no count settles; the ranking
// takes the one named first.
//
// When the vote is taken (VoteReason), at a PCR of a candidate and when a vote would weigh
// something new (a candidate was named or lost its name, the programs that name it changed, it won
// a place or made its first sound step: its standing changed; or any made a sound step: the rates
// moved on):
// - WaitEnded: the PCR ends the choice's wait;
// - NewlyNamed: a PMT named the PID since its last PCR, however many vote: a PID is named once in
//   an input, and what a late-named majority says must not wait for a vote an input too short for
//   the choice may never take;
// - StandingsChanged: at once in a vote of few voters, else once the spacing below passed;
// - RoundOver: the rates moved on, once a round of the PCR PIDs: at the next PCR of the PID whose
//   PCR took the last vote, the spacing below after it, or at any PID's once kVoteRoundBytes
//   passed (should that PID have stopped).
// Before each, every candidate's name is asked again (a PMT names its PCR PID between two of its
// PCRs). The ranking is made again at every PCR.
//
// The ranking, which picks the candidate that times the stream until the choice (and at the end of
// an input too short for one): of the named candidates not outvoted with more than one sound step,
// the one the names would have chosen first (firstNamed); else, among the candidates with a sound
// step, those not outvoted first, then those outvoted, then those without a say, then the most
// sound steps, the most bytes they cover, the lowest PID. The candidate ranked first keeps as many
// PCRs as the reference will (StreamClock::kMaxKeptPcrs), so that the times it gives before the
// choice are those it keeps after.
//
// Choice: at a PCR of a candidate whose PCRs cover the choice's wait (kChoiceWaitBytes, or less
// where a test lowers it), the candidate ranked first, when it has more than one sound step. So
// every program whose PMT comes within the wait votes, and the candidate that led before it came
// is ranked again when the others disagree with it.
//
// Named PIDs without a place. A PID a PMT names that finds no place (every place held by a named
// PID still sending with at least its own sound stream: more named PCR PIDs than places) is
// followed all the same, on a light time line of its own (kMaxLightPcrs PCRs kept, thinned as a
// candidate's are, its stretches bounded as theirs), from the PCR before the first it sent named;
// so is a named candidate that loses its place (it stopped sending), on its own time line made
// light. The light time lines stay outside the vote and the ranking (their cost stays that of the
// places); when a light PID wins a place, its time line moves into it.
//
// After the choice the candidates are followed on (follow: their time lines, and a place or a
// light time line for a PID a PMT names; no vote, no ranking), so that every named PCR PID,
// whenever its PMT came and whatever the places hold, is held to the reference at the end of the
// input (namedClocks, over the candidates and the light time lines alike): it disagrees when its
// clock disagrees, over stream they share, with the reference's or with one that agrees with the
// reference's; and the reference is outvoted when the named clocks outvote it by the vote's own
// rule (the reference weighing its programs, one when no PMT names it).
//
// Memory: the last PCR of each of the 8192 PIDs, its place and its light time line (272 KiB), the
// candidates' PCRs (at most kMaxCandidatePcrs each, the first ranked StreamClock::kMaxKeptPcrs)
// and stretches (at most PcrTimeline::kMaxStretches each), and the light time lines (under 1 KiB
// each with their PCRs and stretches: under 8 MiB should all 8192 PIDs be named PCR PIDs without a
// place): bounded, whatever the input's length. The cost of a PCR: that of its PID's time line, a
// look at its name and the ranking (a pass over the candidates); for a PID without a place while
// every place is held a look over the candidates (after the choice, only for a PID a PMT names)
// and, for a named one, its light time line's; where a vote is taken, a look at every candidate's
// name, a comparison of each voter's clock with each other's at most, and for each pair of groups
// where one has two or more voters the weighing of the two (when the PIDs nobody names vote, a
// pass over the stretches of both), at most once in kVoteSpacingBytes of stream as the rates move
// on, and for many voters at most once in a packet a pair of them (kVotePairBytes). namedClocks,
// asked at the end of the input, groups the N named clocks as the vote does (each joins the first
// group whose every clock agrees with its own; a clock whose rate agrees with both ends of a
// group's rates joins it at one test, so a group of one clock costs one test a clock) and holds
// each that does not agree with the reference against those that do, stopping at the first that
// shows it disagrees: some N x G comparisons of two clocks for G groups (N at most 8192; 9 ms for
// 7,900 named clocks of two rates, 0.14 s for 7,900 of 1,000 rates), and memory for N.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
    // The PCRs kept of a named PID followed without a place (thinned as a candidate's are): enough
    // to hold its clock to the reference's over the stream they share.
    static constexpr size_t kMaxLightPcrs = 16;
    // How much stream a candidate's PCRs cover before the clock chooses: as many packets as a
    // receiver watches for a PAT (12 MB; 2.5 s of a 40 Mbit/s multiplex).
    static constexpr uint64_t kChoiceWaitBytes = (uint64_t(1) << 16) * StreamClock::kPacketBytes;
    // The vote is taken again for rates that moved on once a round of the PCR PIDs, and then at most
    // once in kVoteSpacingBytes of stream (16 packets, 0.6 ms of a 40 Mbit/s multiplex), at least
    // once in kVoteRoundBytes (1,024 packets): a crowd of PCR PIDs costs a bounded number of votes.
    // A vote compares every pair of its voters' clocks: from 7 voters on the spacing grows to
    // kVotePairBytes a pair of the voters it would have (up to kVoteRoundBytes: 46 and more),
    // and a change of standings waits for it too, so that the comparisons cost at most two a
    // packet however many PCR PIDs send and however often places change hands.
    static constexpr uint64_t kVoteSpacingBytes = 16 * StreamClock::kPacketBytes;
    static constexpr uint64_t kVoteRoundBytes = 1024 * StreamClock::kPacketBytes;
    static constexpr uint64_t kVotePairBytes = StreamClock::kPacketBytes;

    // named: how the PMTs of listed programs named the PID their PCR_PID, so far (none: none has).
    // choiceWaitBytes: the choice's wait (kChoiceWaitBytes; a test lowers it to reach it sooner).
    explicit ClockCandidates(StreamClock::PcrPidNamed named, uint64_t choiceWaitBytes = kChoiceWaitBytes);
    ~ClockCandidates();
    ClockCandidates(const ClockCandidates&) = delete;
    ClockCandidates& operator=(const ClockCandidates&) = delete;

    // Before the choice: a PCR (27 MHz, below the PCR's modulo) of a PID below 8192 at a position.
    // Follows the PID when it holds a place or wins one. The candidate to choose as the reference
    // now, or null.
    const PcrTimeline* onPcr(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator);
    // After the choice: a PCR of a PID other than the reference's, followed as onPcr follows it
    // (a PID without a place wins one only once a PMT names it), with no vote and no ranking.
    void follow(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator);
    // The candidate ranked first at the last PCR; null while none has a sound step.
    const PcrTimeline* best() const { return best_; }
    // The PCR PIDs a PMT names now (asked now) with a sound step, each held to `timing` (a
    // candidate, or the reference taken), and whether the named clocks outvote that one.
    NamedClocks namedClocks(const PcrTimeline& timing) const;
    // Gives up the candidate (the one chosen) to the caller.
    std::unique_ptr<PcrTimeline> take(const PcrTimeline& chosen);

    // The PIDs followed.
    size_t size() const { return candidates_.size(); }
    const PcrTimeline* find(uint16_t pid) const;
    // The light time line of a named PID followed without a place, or null.
    const PcrTimeline* findLight(uint16_t pid) const;

private:
    // How a candidate stands in the vote, in the order the ranking puts them.
    enum class Standing { NoSay, Outvoted, NotOutvoted };
    // Why a vote is taken at a PCR (see the comment at the top).
    enum class VoteReason { None, WaitEnded, NewlyNamed, StandingsChanged, RoundOver };
    // What holds a place, compared field by field (the stronger claim is the greater).
    struct Claim {
        bool sending = false;
        bool named = false;
        uint64_t soundBytes = 0;
        auto operator<=>(const Claim&) const = default;
    };
    struct Candidate {
        std::unique_ptr<PcrTimeline> timeline;
        std::optional<PcrPidNaming> naming;  // how the PMTs name it, as of its last PCR or the last vote
        uint64_t secondStepAt = kNone;    // the PCR that made its second sound step
        // Where the names would have chosen it, had every name been known where its PMT came: its
        // first PCR past both its name and its second sound step (a name judged late, at the first
        // PAT, names it from before: then where that was).
        uint64_t choosableAt = kNone;
        Standing standing = Standing::NoSay;
        bool named() const { return naming.has_value(); }
    };
    // The last PCR of a PID, and whether a PMT had named the PID by then.
    struct Sighting {
        uint64_t position = 0;
        uint64_t pcr = kNone;
        bool named = false;
    };
    static constexpr uint64_t kNone = ~uint64_t(0);
    static constexpr size_t kPids = 8192;

    // The PCR in the PID's time line, the PID placed first when it has no place and its claim wins
    // one (after the choice, only when named); its name and the marks of its steps kept. Its
    // candidate, or null when it has no place.
    Candidate* track(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator, bool chosen);
    // The candidate of the PID the PCR places (made, or put in the place of another); null when its
    // claim wins none.
    Candidate* place(uint16_t pid, const Sighting& before, uint64_t position, uint64_t pcr,
                     bool discontinuityIndicator, bool named);
    Claim claim(const Candidate& candidate, uint64_t position) const;
    // How the PMTs name the PID now (none: no PMT of a listed program has).
    std::optional<PcrPidNaming> namingOf(uint16_t pid) const;
    // The PCR in the light time line of a PID without a place, started (at the PCR before, when
    // there was one) when it has none.
    void followLight(uint16_t pid, const Sighting& before, uint64_t position, uint64_t pcr,
                     bool discontinuityIndicator);
    // Sets choosableAt once the candidate is named and has two sound steps, and its first PCR past
    // both came. previous: the position of its PCR before its last, when that is the PCR at hand
    // (then the name came since); kNone when the name is asked between its PCRs.
    void markChoosable(Candidate& candidate, uint64_t previous);
    // Why a vote is due at a PCR of pid (None: it is not).
    VoteReason voteDue(uint64_t position, uint16_t pid, bool newlyNamed, bool waited) const;
    // Every candidate's standing, its name asked again first; at a PCR of pid.
    void vote(uint64_t position, uint16_t pid);
    // The stream from one vote to the next, for the voters a vote would have now (see
    // kVotePairBytes).
    uint64_t voteSpacing() const;
    // Picks the candidate ranked first (best_).
    void rank();
    // Of the named candidates with more than one sound step, not outvoted, the one the names would
    // have chosen first (the earliest choosableAt); null when none is.
    const PcrTimeline* firstNamed() const;

    StreamClock::PcrPidNamed named_;
    uint64_t choiceWaitBytes_;
    std::vector<Candidate> candidates_;
    std::vector<int16_t> places_;       // PID -> index in candidates_, -1 for none
    std::vector<Sighting> sightings_;   // PID -> its last PCR
    // PID -> the light time line of a named PID without a place (outside the vote and the ranking).
    std::vector<std::unique_ptr<PcrTimeline>> lights_;
    const PcrTimeline* best_ = nullptr;  // ranked first at the last PCR
    bool standingsChanged_ = false;      // a PID was named or lost its name, won a place or started
    bool ratesMoved_ = false;            // a candidate made a sound step since the last vote
    uint64_t lastVoteAt_ = 0;            // the position of the last vote
    uint16_t lastVotePid_ = 0;           // the PID whose PCR took it
};

}  // namespace orv
