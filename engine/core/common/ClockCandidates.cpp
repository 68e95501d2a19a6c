#include "engine/core/common/ClockCandidates.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>

namespace orv {

namespace {

// What a side of a vote weighs.
enum class Weight {
    Pids,           // one for each of its PIDs
    CoveredStream,  // the stream its PIDs' sound steps covered, each byte once
};

// Who votes, and what a side weighs.
struct VoteRule {
    bool named;  // the PCR PIDs the PMTs of listed programs name, or the PIDs nobody names
    Weight weight;
};

// In order: the first whose voters include a candidate with a sound step decides.
constexpr VoteRule kVoteRules[] = {
    {true, Weight::Pids},
    {false, Weight::CoveredStream},
};

// A stretch of stream one voter's sound steps covered.
struct VoterStretch {
    PcrTimeline::Stretch stretch;
    size_t voter;
};

// The stream the stretches (in stream order) of the voters on a side cover, each byte once.
template <typename OnSide>
uint64_t coveredOnce(const std::vector<VoterStretch>& stretches, const OnSide& onSide)
{
    uint64_t covered = 0;
    uint64_t reached = 0;  // the end of the stream counted so far
    for (const VoterStretch& s : stretches) {
        if (!onSide(s.voter))
            continue;
        const uint64_t from = std::max(s.stretch.from, reached);
        if (s.stretch.to > from)
            covered += s.stretch.to - from;
        reached = std::max(reached, s.stretch.to);
    }
    return covered;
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
    const bool named = namedAt_ && namedAt_(pid).has_value();
    Candidate* candidate = nullptr;
    // The vote changes with a sound step, a place given or a name only: a stream of PCRs that are
    // no sound step (jumps, repeats, a clock that does not move) asks for no vote. (A step of no
    // time still weighs in the rate a PID is held against; it counts in the vote from the next
    // sound step on.)
    if (const int16_t index = places_[pid]; index >= 0) {
        candidate = &candidates_[size_t(index)];
        voteDue_ = candidate->timeline->onPcr(position, pcr, discontinuityIndicator) || voteDue_;
    } else {
        candidate = place(pid, before, position, pcr, discontinuityIndicator, named);
        if (candidate == nullptr)
            return nullptr;
        voteDue_ = true;
    }
    voteDue_ = voteDue_ || candidate->named != named;
    candidate->named = named;
    if (candidate->secondStepAt == kNone && candidate->timeline->soundSteps() >= 2)
        candidate->secondStepAt = position;
    return choice(*candidate);
}

const PcrTimeline* ClockCandidates::best()
{
    takeVote();
    return best_;
}

void ClockCandidates::takeVote()
{
    // The names of the other PIDs are as of their last PCRs: a PMT may have named one since.
    for (Candidate& candidate : candidates_) {
        const bool named = namedAt_ && namedAt_(candidate.timeline->pid()).has_value();
        voteDue_ = voteDue_ || named != candidate.named;
        candidate.named = named;
    }
    if (voteDue_)
        vote();
    voteDue_ = false;
}

void ClockCandidates::vote()
{
    for (Candidate& candidate : candidates_)
        candidate.standing = Standing::NoSay;
    const auto votesUnder = [](const Candidate& c, const VoteRule& rule) {
        return c.named == rule.named && c.timeline->started();
    };
    const auto deciding = std::find_if(std::begin(kVoteRules), std::end(kVoteRules), [&](const VoteRule& rule) {
        return std::any_of(candidates_.begin(), candidates_.end(), [&](const Candidate& c) { return votesUnder(c, rule); });
    });
    if (deciding != std::end(kVoteRules)) {
        struct Voter {
            Candidate* candidate;
        };
        std::array<Voter, kMaxCandidates> voters;
        size_t count = 0;
        for (Candidate& candidate : candidates_)
            if (votesUnder(candidate, *deciding))
                voters[count++] = {&candidate};
        std::vector<VoterStretch> stretches;
        if (deciding->weight == Weight::CoveredStream) {
            for (size_t i = 0; i < count; ++i)
                for (const PcrTimeline::Stretch& s : voters[i].candidate->timeline->stretches())
                    stretches.push_back({s, i});
            std::sort(stretches.begin(), stretches.end(),
                      [](const VoterStretch& a, const VoterStretch& b) { return a.stretch.from < b.stretch.from; });
        }
        std::array<bool, kMaxCandidates> agrees{};
        for (size_t v = 0; v < count; ++v) {
            size_t disagreeing = 0;
            for (size_t i = 0; i < count; ++i) {
                agrees[i] = i == v || voters[v].candidate->timeline->agreesWith(*voters[i].candidate->timeline);
                disagreeing += agrees[i] ? 0 : 1;
            }
            const auto weigh = [&](bool agreeing) {
                if (deciding->weight == Weight::CoveredStream)
                    return coveredOnce(stretches, [&](size_t i) { return agrees[i] == agreeing; });
                return uint64_t(agreeing ? count - disagreeing : disagreeing);
            };
            const bool outvoted = disagreeing >= 2 && weigh(false) > weigh(true);
            voters[v].candidate->standing = outvoted ? Standing::Outvoted : Standing::NotOutvoted;
        }
    }
    best_ = firstNamed();
    if (best_ != nullptr)
        return;
    const auto rank = [](const Candidate& c) {
        const PcrTimeline& t = *c.timeline;
        return std::make_tuple(c.standing, t.soundSteps(), t.soundBytes(), -int(t.pid()));
    };
    const Candidate* first = nullptr;
    for (const Candidate& candidate : candidates_) {
        if (candidate.timeline->started() && (first == nullptr || rank(candidate) > rank(*first)))
            first = &candidate;
    }
    best_ = first != nullptr ? first->timeline.get() : nullptr;
}

const PcrTimeline* ClockCandidates::firstNamed() const
{
    const PcrTimeline* first = nullptr;
    uint64_t firstAt = kNone;
    for (const Candidate& candidate : candidates_) {
        const PcrTimeline& timeline = *candidate.timeline;
        if (candidate.standing != Standing::NotOutvoted || candidate.secondStepAt == kNone || !candidate.named)
            continue;
        const std::optional<uint64_t> named = namedAt_(timeline.pid());
        if (!named)
            continue;
        // Its first PCR past both came, or is still to come (then it is not first).
        const uint64_t at = std::max(*named, candidate.secondStepAt);
        if (timeline.lastPosition() >= at && at < firstAt) {
            first = &timeline;
            firstAt = at;
        }
    }
    return first;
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
    } else {
        candidates_.emplace_back();
    }
    Candidate& candidate = candidates_[index];
    candidate.timeline = std::make_unique<PcrTimeline>(pid, kMaxCandidatePcrs);
    candidate.named = named;
    candidate.secondStepAt = kNone;
    candidate.standing = Standing::NoSay;
    if (before.pcr != kNone)
        candidate.timeline->onPcr(before.position, before.pcr, false);
    candidate.timeline->onPcr(position, pcr, discontinuityIndicator);
    places_[pid] = int16_t(index);
    return &candidate;
}

ClockCandidates::Claim ClockCandidates::claim(const Candidate& candidate, uint64_t position) const
{
    const PcrTimeline& timeline = *candidate.timeline;
    const uint64_t silent = position > timeline.lastPosition() ? position - timeline.lastPosition() : 0;
    const bool stopped = timeline.longestGap() != 0 && silent / 2 > timeline.longestGap();
    return {!stopped, candidate.named, timeline.soundBytes()};
}

const PcrTimeline* ClockCandidates::choice(const Candidate& candidate)
{
    const PcrTimeline& timeline = *candidate.timeline;
    if (candidate.named && timeline.soundSteps() >= 2 && timeline.rateMeasured()) {
        takeVote();
        if (candidate.standing == Standing::NotOutvoted)
            return firstNamed();
    }
    if (timeline.span() >= kChoiceWaitBytes) {
        const PcrTimeline* first = best();
        if (first != nullptr && first->soundSteps() >= 2)
            return first;
    }
    return nullptr;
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
    voteDue_ = true;
    return taken;
}

const PcrTimeline* ClockCandidates::find(uint16_t pid) const
{
    const int16_t index = pid < kPids ? places_[pid] : -1;
    return index >= 0 ? candidates_[size_t(index)].timeline.get() : nullptr;
}

}  // namespace orv
