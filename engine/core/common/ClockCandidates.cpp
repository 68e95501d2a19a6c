#include "engine/core/common/ClockCandidates.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <tuple>
#include <utility>

namespace orv {

namespace {

// A set of voters, by their index in the vote (there are at most kMaxCandidates).
using Voters = uint64_t;
static_assert(ClockCandidates::kMaxCandidates <= 64, "a vote's voters fit one Voters");

constexpr Voters only(size_t voter)
{
    return Voters(1) << voter;
}

// A stretch of stream one voter's sound steps covered.
struct VoterStretch {
    PcrTimeline::Stretch stretch;
    size_t voter;
};

// The stream the voters of a side covered, each byte once: of each of their stretches (in stream
// order) the part past those before it counts, at the share of the stretch its sound steps covered.
uint64_t coveredOnce(const std::vector<VoterStretch>& stretches, Voters side)
{
    uint64_t covered = 0;
    uint64_t reached = 0;  // the end of the stream counted so far
    for (const VoterStretch& s : stretches) {
        if ((side & only(s.voter)) == 0)
            continue;
        const uint64_t from = std::max(s.stretch.from, reached);
        if (s.stretch.to > from)
            covered += uint64_t((unsigned __int128)s.stretch.covered * (s.stretch.to - from) /
                                (s.stretch.to - s.stretch.from));
        reached = std::max(reached, s.stretch.to);
    }
    return covered;
}

// The side of a voter among those allowed: the voter, then each allowed voter (in the vote's
// order) that agrees with every voter the side holds so far; agreeing: by voter, the voters whose
// clocks agree with its own, itself among them. So a side's voters agree with each other, also
// where agreement does not carry over (A agrees with B and B with C, A not with C).
Voters sideOf(size_t voter, Voters allowed, const std::vector<Voters>& agreeing)
{
    Voters side = only(voter);
    for (Voters rest = allowed & ~side; rest != 0; rest &= rest - 1) {
        const size_t other = size_t(std::countr_zero(rest));
        if ((agreeing[other] & side) == side)
            side |= only(other);
    }
    return side;
}

// The weight of a side: one for each of its voters, or, when the PIDs nobody names vote
// (byStream), the stream they covered, each byte once, weighed once a vote for each side.
class SideWeights {
public:
    SideWeights(bool byStream, const std::vector<VoterStretch>& stretches) : byStream_(byStream), stretches_(stretches)
    {
    }
    uint64_t operator()(Voters side)
    {
        if (!byStream_)
            return uint64_t(std::popcount(side));
        for (const auto& [weighed, weight] : weighed_)
            if (weighed == side)
                return weight;
        weighed_.emplace_back(side, coveredOnce(stretches_, side));
        return weighed_.back().second;
    }

private:
    bool byStream_;
    const std::vector<VoterStretch>& stretches_;
    std::vector<std::pair<Voters, uint64_t>> weighed_;
};

// Whether a voter is outvoted: a side of two or more voters that agree with each other, every one
// of them disagreeing with its clock, weighs more than its own side (it and the voters of its
// clock). The voters that disagree with it but also with each other are no side: three clocks
// that each disagree with the rest outvote no pair that agrees. One voter that disagrees with it
// alone outvotes nothing either: two clocks that disagree with no third to decide are a dispute no
// count settles. A voter whose rate differs from its own over no stream both cover (Untested)
// counts as disagreeing here: the vote has to choose, and in a stream of one rate a rate that
// differs is a clock that does.
bool outvoted(size_t voter, const std::vector<Voters>& agreeing, SideWeights& weight)
{
    const Voters all = agreeing.size() == 64 ? ~Voters(0) : only(agreeing.size()) - 1;
    const Voters against = all & ~agreeing[voter];
    std::optional<uint64_t> ownWeight;  // weighed once a side needs it
    Voters tried = 0;                   // the voters of the sides held against it so far
    for (Voters rest = against; rest != 0; rest &= rest - 1) {
        const size_t other = size_t(std::countr_zero(rest));
        if ((tried & only(other)) != 0)
            continue;
        const Voters side = sideOf(other, agreeing[other] & against, agreeing);
        tried |= side;
        if (std::popcount(side) < 2)
            continue;
        if (!ownWeight)
            ownWeight = weight(sideOf(voter, agreeing[voter], agreeing));
        if (weight(side) > *ownWeight)
            return true;
    }
    return false;
}

}  // namespace

ClockCandidates::ClockCandidates(StreamClock::PcrPidNamed namedAt)
    : namedAt_(std::move(namedAt)), places_(kPids, -1), sightings_(kPids)
{
    candidates_.reserve(kMaxCandidates);
}

ClockCandidates::~ClockCandidates() = default;

const PcrTimeline* ClockCandidates::onPcr(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator)
{
    const Sighting before = sightings_[pid];
    const std::optional<uint64_t> namedAt = namedAt_ ? namedAt_(pid) : std::nullopt;
    sightings_[pid] = {position, pcr, namedAt.has_value()};
    Candidate* candidate = nullptr;
    // The standings change with a place given, a first sound step or a name; the rates a vote
    // compares with every sound step. A stream of PCRs that are no sound step (jumps, repeats, a
    // clock that does not move) asks for no vote. (A step of no time still weighs in the rate a PID
    // is held against; it counts in the vote from the next sound step on.)
    if (const int16_t index = places_[pid]; index >= 0) {
        candidate = &candidates_[size_t(index)];
        const bool started = candidate->timeline->started();
        if (candidate->timeline->onPcr(position, pcr, discontinuityIndicator)) {
            ratesMoved_ = true;
            standingsChanged_ = standingsChanged_ || !started;
        }
    } else {
        candidate = place(pid, before, position, pcr, discontinuityIndicator, namedAt.has_value());
        if (candidate == nullptr)
            return nullptr;
        standingsChanged_ = true;
    }
    standingsChanged_ = standingsChanged_ || candidate->named() != namedAt.has_value();
    candidate->namedAt = namedAt;
    if (candidate->secondStepAt == kNone && candidate->timeline->soundSteps() >= 2)
        candidate->secondStepAt = position;
    markChoosable(*candidate, before.pcr != kNone ? before.position : kNone);
    const bool waited = candidate->timeline->span() >= kChoiceWaitBytes;
    // A vote of many voters compares each pair of their clocks: it comes at most once in the stream
    // that pays for it, also when the standings change at every PCR (places changing hands). A PID
    // a PMT named since its last PCR votes at once, however many vote: a PID is named once in an
    // input, and what a late-named majority says must not wait for a vote an input too short for
    // the choice may never take.
    const bool newlyNamed = namedAt.has_value() && !before.named;
    const uint64_t spacing = standingsChanged_ || ratesMoved_ ? voteSpacing() : kVoteSpacingBytes;
    const bool spaced = position >= lastVoteAt_ + spacing;
    const bool roundOver = (pid == lastVotePid_ && spaced) || position >= lastVoteAt_ + kVoteRoundBytes;
    if ((standingsChanged_ && (newlyNamed || spacing == kVoteSpacingBytes || spaced || waited)) ||
        (ratesMoved_ && (waited || roundOver)))
        vote(position, pid);
    rank();
    return waited && best_ != nullptr && best_->soundSteps() >= 2 ? best_ : nullptr;
}

uint64_t ClockCandidates::voteSpacing() const
{
    // The voters a vote would have now: the named candidates with a sound step, else all with one
    // (each named as of its last PCR or the last vote).
    uint64_t named = 0;
    uint64_t started = 0;
    for (const Candidate& candidate : candidates_) {
        if (!candidate.timeline->started())
            continue;
        ++started;
        named += candidate.named() ? 1 : 0;
    }
    const uint64_t voters = named != 0 ? named : started;
    const uint64_t pairs = voters > 1 ? voters * (voters - 1) / 2 : 0;
    return std::clamp(pairs * kVotePairBytes, kVoteSpacingBytes, kVoteRoundBytes);
}

void ClockCandidates::vote(uint64_t position, uint16_t pid)
{
    lastVoteAt_ = position;
    lastVotePid_ = pid;
    standingsChanged_ = false;
    ratesMoved_ = false;
    // The names of the other PIDs are as of their last PCRs: a PMT may have named one since.
    for (Candidate& candidate : candidates_) {
        candidate.namedAt = namedAt_ ? namedAt_(candidate.timeline->pid()) : std::nullopt;
        candidate.standing = Standing::NoSay;
        markChoosable(candidate, kNone);
    }
    // Who votes: the named candidates with a sound step; only where none has one, those nobody
    // names.
    std::vector<Candidate*> voters;
    for (const bool named : {true, false}) {
        for (Candidate& candidate : candidates_)
            if (candidate.named() == named && candidate.timeline->started())
                voters.push_back(&candidate);
        if (!voters.empty())
            break;
    }
    const bool byStream = !voters.empty() && !voters.front()->named();
    std::vector<VoterStretch> stretches;
    if (byStream) {
        for (size_t i = 0; i < voters.size(); ++i)
            for (const PcrTimeline::Stretch& s : voters[i]->timeline->stretches())
                stretches.push_back({s, i});
        std::sort(stretches.begin(), stretches.end(),
                  [](const VoterStretch& a, const VoterStretch& b) { return a.stretch.from < b.stretch.from; });
    }
    // Each voter's clock held against every other's once (the test is the same either way round),
    // then each voter against the sides of the others.
    std::vector<Voters> agreeing(voters.size());
    for (size_t v = 0; v < voters.size(); ++v) {
        agreeing[v] |= only(v);
        for (size_t other = v + 1; other < voters.size(); ++other) {
            const ClockAgreement a = agreement(*voters[v]->timeline, *voters[other]->timeline);
            if (a == ClockAgreement::Rates || a == ClockAgreement::CountedTime) {
                agreeing[v] |= only(other);
                agreeing[other] |= only(v);
            }
        }
    }
    SideWeights weight(byStream, stretches);
    for (size_t v = 0; v < voters.size(); ++v)
        voters[v]->standing = outvoted(v, agreeing, weight) ? Standing::Outvoted : Standing::NotOutvoted;
}

void ClockCandidates::rank()
{
    const PcrTimeline* first = firstNamed();
    if (first == nullptr) {
        const auto order = [](const Candidate& c) {
            const PcrTimeline& t = *c.timeline;
            return std::make_tuple(c.standing, t.soundSteps(), t.soundBytes(), -int(t.pid()));
        };
        const Candidate* top = nullptr;
        for (const Candidate& candidate : candidates_)
            if (candidate.timeline->started() && (top == nullptr || order(candidate) > order(*top)))
                top = &candidate;
        first = top != nullptr ? top->timeline.get() : nullptr;
    }
    if (first == best_)
        return;
    // The one ranked first keeps as many PCRs as the reference will; the one it follows goes back
    // to as many as any candidate.
    if (best_ != nullptr)
        candidates_[size_t(places_[best_->pid()])].timeline->setMaxKept(kMaxCandidatePcrs);
    if (first != nullptr)
        candidates_[size_t(places_[first->pid()])].timeline->setMaxKept(StreamClock::kMaxKeptPcrs);
    best_ = first;
}

const PcrTimeline* ClockCandidates::firstNamed() const
{
    const PcrTimeline* first = nullptr;
    uint64_t firstAt = kNone;
    for (const Candidate& candidate : candidates_) {
        if (candidate.standing == Standing::NotOutvoted && candidate.named() && candidate.choosableAt < firstAt) {
            first = candidate.timeline.get();
            firstAt = candidate.choosableAt;
        }
    }
    return first;
}

std::vector<NamedClock> ClockCandidates::namedClocks(const PcrTimeline& timing) const
{
    std::vector<NamedClock> clocks;
    for (const Candidate& candidate : candidates_) {
        const PcrTimeline& timeline = *candidate.timeline;
        if (!candidate.named() || !timeline.started())
            continue;
        // A clock that can be held against the one timing the stream over no stream is not said to
        // disagree: nothing the bytes show says it does.
        const bool agrees = &timeline == &timing || agreement(timing, timeline) != ClockAgreement::None;
        clocks.push_back({timeline.pid(), timeline.byteRate(), agrees});
    }
    std::sort(clocks.begin(), clocks.end(), [](const NamedClock& a, const NamedClock& b) { return a.pid < b.pid; });
    return clocks;
}

ClockCandidates::Candidate* ClockCandidates::place(uint16_t pid, const Sighting& before, uint64_t position,
                                                   uint64_t pcr, bool discontinuityIndicator, bool named)
{
    size_t index = candidates_.size();
    if (index >= kMaxCandidates) {
        const uint64_t stepBytes =
            before.pcr == kNone
                ? 0
                : PcrTimeline::firstStepBytes(before.position, before.pcr, position, pcr, discontinuityIndicator);
        // The weakest claim; of equal ones, that of the candidate whose last PCR came longest ago.
        const auto weakness = [position, this](const Candidate& c) {
            return std::make_pair(claim(c, position), c.timeline->lastPosition());
        };
        index = 0;
        auto weakest = weakness(candidates_[0]);
        for (size_t i = 1; i < candidates_.size(); ++i) {
            if (const auto other = weakness(candidates_[i]); other < weakest) {
                weakest = other;
                index = i;
            }
        }
        if (!(Claim{true, named, stepBytes} > weakest.first))
            return nullptr;
        places_[candidates_[index].timeline->pid()] = -1;
        if (candidates_[index].timeline.get() == best_)
            best_ = nullptr;
    } else {
        candidates_.emplace_back();
    }
    Candidate& candidate = candidates_[index];
    candidate.timeline = std::make_unique<PcrTimeline>(pid, kMaxCandidatePcrs);
    candidate.namedAt = std::nullopt;
    candidate.secondStepAt = kNone;
    candidate.choosableAt = kNone;
    candidate.standing = Standing::NoSay;
    if (before.pcr != kNone)
        candidate.timeline->onPcr(before.position, before.pcr, false);
    candidate.timeline->onPcr(position, pcr, discontinuityIndicator);
    places_[pid] = int16_t(index);
    return &candidate;
}

void ClockCandidates::markChoosable(Candidate& candidate, uint64_t previous)
{
    if (candidate.choosableAt != kNone || !candidate.named() || candidate.secondStepAt == kNone)
        return;
    const uint64_t from = std::max(*candidate.namedAt, candidate.secondStepAt);
    const uint64_t last = candidate.timeline->lastPosition();
    if (from > last)
        return;  // its first PCR past both is still to come
    // Its last PCR when the one before came before both; else a name judged late named it from
    // before its last PCR: where that name was.
    candidate.choosableAt = previous != kNone && from > previous ? last : from;
}

ClockCandidates::Claim ClockCandidates::claim(const Candidate& candidate, uint64_t position) const
{
    const PcrTimeline& timeline = *candidate.timeline;
    const uint64_t silent = position > timeline.lastPosition() ? position - timeline.lastPosition() : 0;
    const bool stopped = timeline.longestGap() != 0 && silent / 2 > timeline.longestGap();
    return {!stopped, candidate.named(), timeline.soundBytes()};
}

std::unique_ptr<PcrTimeline> ClockCandidates::take(const PcrTimeline& chosen)
{
    const int16_t index = places_[chosen.pid()];
    if (index < 0 || candidates_[size_t(index)].timeline.get() != &chosen)
        return nullptr;
    std::unique_ptr<PcrTimeline> taken = std::move(candidates_[size_t(index)].timeline);
    candidates_.erase(candidates_.begin() + index);
    places_[chosen.pid()] = -1;
    for (size_t i = size_t(index); i < candidates_.size(); ++i)
        places_[candidates_[i].timeline->pid()] = int16_t(i);
    if (best_ == taken.get())
        best_ = nullptr;
    standingsChanged_ = true;
    return taken;
}

const PcrTimeline* ClockCandidates::find(uint16_t pid) const
{
    const int16_t index = pid < kPids ? places_[pid] : -1;
    return index >= 0 ? candidates_[size_t(index)].timeline.get() : nullptr;
}

}  // namespace orv
