#include "engine/core/common/ClockCandidates.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace orv {

ClockCandidates::ClockCandidates() : places_(kPids, -1), sightings_(kPids)
{
    candidates_.reserve(kMaxCandidates);
}

ClockCandidates::~ClockCandidates() = default;

const PcrTimeline* ClockCandidates::onPcr(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator,
                                          bool named)
{
    const Sighting before = sightings_[pid];
    sightings_[pid] = {position, pcr};
    Candidate* candidate = nullptr;
    // The ranking changes with a sound step or a place given only: a stream of PCRs that are no
    // sound step (jumps, repeats, a clock that does not move) costs no ranking per PCR. (A step of
    // no time still weighs in the rate a PID is held against; it counts in the ranking from the
    // next sound step on.)
    bool rankingChanged = true;
    if (const int16_t index = places_[pid]; index >= 0) {
        candidate = &candidates_[size_t(index)];
        rankingChanged = candidate->timeline->onPcr(position, pcr, discontinuityIndicator);
    } else {
        candidate = place(pid, before, position, pcr, discontinuityIndicator, named);
        if (candidate == nullptr)
            return nullptr;
    }
    if (rankingChanged)
        bestKnown_ = false;
    candidate->named = named;
    if (candidate->secondStepAt == kNone && candidate->timeline->soundSteps() >= 2)
        candidate->secondStepAt = position;
    return choice(*candidate);
}

const PcrTimeline* ClockCandidates::firstNamed(const StreamClock::PcrPidNamed& namedAt) const
{
    const PcrTimeline* first = nullptr;
    uint64_t firstAt = kNone;
    for (const Candidate& candidate : candidates_) {
        const PcrTimeline& timeline = *candidate.timeline;
        const std::optional<uint64_t> named = namedAt(timeline.pid());
        if (!named || candidate.secondStepAt == kNone || outvoted(timeline))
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
    candidate.secondStepAt = kNone;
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

bool ClockCandidates::outvoted(const PcrTimeline& timeline) const
{
    // Each side weighs the stream its PIDs' sound steps cover, counted once however many of them
    // cover it: a crowd of PIDs over one stretch weighs that stretch, a few stray packets next to
    // nothing. Past the first, each PID a PMT names on a side, the clock of another program, adds
    // the stream it covers: the programs of a multiplex whose clocks agree outvote the one whose
    // clock does not.
    struct Side {
        std::vector<PcrTimeline::Stretch>& stretches;
        uint64_t sum = 0;   // of what each covers: at least what they cover together
        uint64_t most = 0;  // the most one covers: at most what they cover together
        uint64_t namedSum = 0;
        uint64_t namedMost = 0;
        size_t pids = 0;

        void add(const Candidate& candidate)
        {
            const PcrTimeline& t = *candidate.timeline;
            const uint64_t covered = t.coveredBytes();
            stretches.insert(stretches.end(), t.stretches().begin(), t.stretches().end());
            sum += covered;
            most = std::max(most, covered);
            if (candidate.named) {
                namedSum += covered;
                namedMost = std::max(namedMost, covered);
            }
            ++pids;
        }
        // What the named PIDs past the first add.
        uint64_t otherPrograms() const { return namedSum - namedMost; }
    };
    agreeing_.clear();
    disagreeing_.clear();
    Side agreeing{agreeing_};
    Side disagreeing{disagreeing_};
    for (const Candidate& other : candidates_) {
        const PcrTimeline& t = *other.timeline;
        if (!t.started())
            continue;
        if (&t == &timeline || timeline.agreesWith(t))
            agreeing.add(other);
        else
            disagreeing.add(other);
    }
    if (disagreeing.pids < 2)
        return false;
    // What its side weighs at least already outweighs the most they may weigh: no need to count
    // the overlaps.
    if (disagreeing.sum + disagreeing.otherPrograms() <= agreeing.most + agreeing.otherPrograms())
        return false;
    return coveredOnce(disagreeing_) + disagreeing.otherPrograms() > coveredOnce(agreeing_) + agreeing.otherPrograms();
}

uint64_t ClockCandidates::coveredOnce(std::vector<PcrTimeline::Stretch>& stretches)
{
    std::sort(stretches.begin(), stretches.end(),
              [](const PcrTimeline::Stretch& a, const PcrTimeline::Stretch& b) { return a.from < b.from; });
    uint64_t covered = 0;
    uint64_t reached = 0;  // the end of the stream counted so far
    for (const PcrTimeline::Stretch& s : stretches) {
        const uint64_t from = std::max(s.from, reached);
        if (s.to > from)
            covered += s.to - from;
        reached = std::max(reached, s.to);
    }
    return covered;
}

const PcrTimeline* ClockCandidates::best() const
{
    if (bestKnown_)
        return best_;
    const auto rank = [this](const PcrTimeline& t) {
        return std::make_tuple(!outvoted(t), t.soundSteps(), t.soundBytes(), -int(t.pid()));
    };
    const PcrTimeline* best = nullptr;
    decltype(rank(*best)) bestRank{};
    for (const Candidate& candidate : candidates_) {
        const PcrTimeline& timeline = *candidate.timeline;
        if (!timeline.started())
            continue;
        const auto candidateRank = rank(timeline);
        if (best == nullptr || candidateRank > bestRank) {
            best = &timeline;
            bestRank = candidateRank;
        }
    }
    best_ = best;
    bestKnown_ = true;
    return best;
}

const PcrTimeline* ClockCandidates::choice(const Candidate& candidate) const
{
    const PcrTimeline& timeline = *candidate.timeline;
    if (candidate.named && timeline.soundSteps() >= 2 && !outvoted(timeline))
        return &timeline;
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
    bestKnown_ = false;
    return taken;
}

const PcrTimeline* ClockCandidates::find(uint16_t pid) const
{
    const int16_t index = pid < kPids ? places_[pid] : -1;
    return index >= 0 ? candidates_[size_t(index)].timeline.get() : nullptr;
}

}  // namespace orv
