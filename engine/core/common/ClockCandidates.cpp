#include "engine/core/common/ClockCandidates.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace orv {

namespace {

// A stretch of stream one voter's sound steps covered.
struct VoterStretch {
    PcrTimeline::Stretch stretch;
    size_t voter;
};

// The stream the voters on one side covered, each byte once (the voters whose `inSide` is set): of
// each of their stretches (in stream order) the part past those before it counts, at the share of
// the stretch its sound steps covered.
uint64_t coveredOnce(const std::vector<VoterStretch>& stretches, const std::vector<bool>& inSide)
{
    uint64_t covered = 0;
    uint64_t reached = 0;  // the end of the stream counted so far
    for (const VoterStretch& s : stretches) {
        if (!inSide[s.voter])
            continue;
        const uint64_t from = std::max(s.stretch.from, reached);
        if (s.stretch.to > from)
            covered += uint64_t((unsigned __int128)s.stretch.covered * (s.stretch.to - from) /
                                (s.stretch.to - s.stretch.from));
        reached = std::max(reached, s.stretch.to);
    }
    return covered;
}

// How the voters' clocks stand to each other (by voter, a row of each other voter).
using Agreements = std::vector<std::vector<ClockAgreement>>;

bool agree(ClockAgreement a)
{
    return a == ClockAgreement::Rates || a == ClockAgreement::CountedTime;
}

// Whether voter v is outvoted: the voters that agree with one clock other than its own and
// disagree with its own (a side) are two or more, and weigh more than it and the voters that agree
// with it. A side weighs one for each of its voters, or, when the PIDs nobody names vote
// (byStream), the stream they covered, each byte once. The voters that disagree with v but also
// with each other are no side: three clocks that each disagree with the rest outvote no pair that
// agrees. One voter that disagrees with it alone outvotes nothing either: two clocks that disagree
// with no third to decide are a dispute no count settles. Here a voter whose rate differs from v's
// over no stream both cover (Untested) counts as disagreeing: the vote has to choose, and in a
// stream of one rate a rate that differs is a clock that does.
bool outvoted(size_t v, const Agreements& agreements, bool byStream, const std::vector<VoterStretch>& stretches)
{
    const size_t count = agreements.size();
    const std::vector<ClockAgreement>& mine = agreements[v];
    std::vector<bool> own(count);
    for (size_t w = 0; w < count; ++w)
        own[w] = w == v || agree(mine[w]);
    const auto weight = [&](const std::vector<bool>& side) {
        return byStream ? coveredOnce(stretches, side) : uint64_t(std::count(side.begin(), side.end(), true));
    };
    std::optional<uint64_t> ownWeight;  // weighed once a side needs it
    std::vector<std::vector<bool>> weighed;  // the sides weighed already
    for (size_t u = 0; u < count; ++u) {
        if (own[u])
            continue;
        std::vector<bool> side(count);
        size_t members = 0;
        for (size_t w = 0; w < count; ++w) {
            side[w] = (w == u || agree(agreements[u][w])) && !own[w];
            members += side[w] ? 1 : 0;
        }
        if (members < 2 || std::find(weighed.begin(), weighed.end(), side) != weighed.end())
            continue;
        if (!ownWeight)
            ownWeight = weight(own);
        if (weight(side) > *ownWeight)
            return true;
        weighed.push_back(std::move(side));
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
    sightings_[pid] = {position, pcr};
    const std::optional<uint64_t> namedAt = namedAt_ ? namedAt_(pid) : std::nullopt;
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
    const bool roundOver = (pid == lastVotePid_ && position >= lastVoteAt_ + kVoteSpacingBytes) ||
                           position >= lastVoteAt_ + kVoteRoundBytes;
    if (standingsChanged_ || (ratesMoved_ && (waited || roundOver)))
        vote(position, pid);
    rank();
    return waited && best_ != nullptr && best_->soundSteps() >= 2 ? best_ : nullptr;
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
    Agreements agreements(voters.size(), std::vector<ClockAgreement>(voters.size(), ClockAgreement::Rates));
    for (size_t v = 0; v < voters.size(); ++v)
        for (size_t other = v + 1; other < voters.size(); ++other)
            agreements[v][other] = agreements[other][v] = agreement(*voters[v]->timeline, *voters[other]->timeline);
    for (size_t v = 0; v < voters.size(); ++v)
        voters[v]->standing =
            outvoted(v, agreements, byStream, stretches) ? Standing::Outvoted : Standing::NotOutvoted;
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
