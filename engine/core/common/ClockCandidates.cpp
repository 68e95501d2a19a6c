#include "engine/core/common/ClockCandidates.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace orv {

namespace {

// The sound steps a group of voters took along the stream, each stretch of stream once: pieces in
// stream order, each with the steps a byte of the densest stretch of the group's PIDs over it (a
// stretch's steps spread over all of it).
struct StepPiece {
    uint64_t from;
    uint64_t to;
    double stepsPerByte;
};

std::vector<StepPiece> stepProfile(const std::vector<const PcrTimeline*>& timelines)
{
    std::vector<double> density;  // by stretch
    struct Edge {
        uint64_t at;
        size_t stretch;
        bool opens;
    };
    std::vector<Edge> edges;
    for (const PcrTimeline* timeline : timelines)
        for (const PcrTimeline::Stretch& s : timeline->stretches()) {
            if (s.to <= s.from)
                continue;
            edges.push_back({s.from, density.size(), true});
            edges.push_back({s.to, density.size(), false});
            density.push_back(double(s.steps) / double(s.to - s.from));
        }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
    std::vector<size_t> open;  // the stretches over the piece at hand (one at most of each PID)
    std::vector<StepPiece> pieces;
    for (size_t i = 0; i < edges.size();) {
        const uint64_t at = edges[i].at;
        for (; i < edges.size() && edges[i].at == at; ++i) {
            if (edges[i].opens)
                open.push_back(edges[i].stretch);
            else
                open.erase(std::find(open.begin(), open.end(), edges[i].stretch));
        }
        if (open.empty() || i == edges.size())
            continue;
        double densest = 0;
        for (const size_t stretch : open)
            densest = std::max(densest, density[stretch]);
        pieces.push_back({at, edges[i].at, densest});
    }
    return pieces;
}

// The steps each of two groups took over the stream both cover.
std::pair<double, double> sharedSteps(const std::vector<StepPiece>& a, const std::vector<StepPiece>& b)
{
    std::pair<double, double> steps{0, 0};
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const uint64_t from = std::max(a[i].from, b[j].from);
        const uint64_t to = std::min(a[i].to, b[j].to);
        if (to > from) {
            steps.first += a[i].stepsPerByte * double(to - from);
            steps.second += b[j].stepsPerByte * double(to - from);
        }
        if (a[i].to < b[j].to)
            ++i;
        else
            ++j;
    }
    return steps;
}

// The weight of a PID's clock in the vote: the programs whose PMTs name it (0: none does).
uint32_t weightOf(const std::optional<PcrPidNaming>& naming)
{
    return naming ? std::max<uint32_t>(naming->programs, 1) : 0;
}

// One vote over the voters' clocks: the voters grouped into clocks, each group weighed, and which
// groups another outvotes (see the comment at the top of the header). Two voters' clocks are
// compared where the grouping asks (at most once a pair), so the vote's memory is that of its
// voters, however many.
class ClockVote {
public:
    struct Voter {
        const PcrTimeline* clock;
        uint32_t programs;  // a named voter's weight: the programs whose PMTs name it
    };

    // byStream: the voters are PIDs nobody names, which weigh the steps they took over the stream
    // two groups share; else each voter weighs its programs.
    ClockVote(std::vector<Voter> voters, bool byStream) : voters_(std::move(voters))
    {
        groupByClock();
        weigh(byStream);
    }

    ClockAgreement agreementOf(size_t a, size_t b) const
    {
        return agreement(*voters_[a].clock, *voters_[b].clock);
    }
    bool agree(size_t a, size_t b) const
    {
        const ClockAgreement found = agreementOf(a, b);
        return found == ClockAgreement::Rates || found == ClockAgreement::CountedTime;
    }
    bool outvoted(size_t voter) const { return outvoted_[groupOf_[voter]]; }

private:
    // The rates a group's voters measured: the least and the greatest, and the least share the
    // jitter may make of one.
    struct RateSpan {
        double least = 0;
        double most = 0;
        double jitterShare = 0;
    };

    // A voter whose rate agrees with both ends of a group's rates, allowed only the group's least
    // jitter share (and a margin far above rounding), agrees by rates with each of its voters:
    // the rates between are closer. A group of many voters of one clock then costs one test.
    static bool agreesWithEvery(const PcrTimeline::Rate& rate, const RateSpan& span)
    {
        const double allowed = (1.0 / double(PcrTimeline::kAgreement) + rate.jitterShare + span.jitterShare) *
                               (1.0 - 1e-9);
        const auto within = [&](double end) {
            return std::abs(rate.ticksPerByte - end) <= allowed * std::max(rate.ticksPerByte, end);
        };
        return within(span.least) && within(span.most);
    }

    void groupByClock()
    {
        groupOf_.resize(voters_.size());
        std::vector<RateSpan> spans;  // by group
        for (size_t v = 0; v < voters_.size(); ++v) {
            const PcrTimeline::Rate rate = voters_[v].clock->rate();
            size_t group = 0;
            for (; group < groups_.size(); ++group) {
                if (agreesWithEvery(rate, spans[group]) ||
                    std::all_of(groups_[group].begin(), groups_[group].end(),
                                [&](size_t member) { return agree(v, member); }))
                    break;
            }
            if (group == groups_.size()) {
                groups_.emplace_back();
                spans.push_back({rate.ticksPerByte, rate.ticksPerByte, rate.jitterShare});
            }
            RateSpan& span = spans[group];
            span = {std::min(span.least, rate.ticksPerByte), std::max(span.most, rate.ticksPerByte),
                    std::min(span.jitterShare, rate.jitterShare)};
            groupOf_[v] = group;
            groups_[group].push_back(v);
        }
    }

    void weigh(bool byStream)
    {
        outvoted_.assign(groups_.size(), false);
        if (!byStream) {
            // Each voter weighs its programs: the heaviest group outvotes every lighter one, when
            // it weighs two programs or more (a pass over the groups, however many).
            std::vector<uint64_t> weights(groups_.size(), 0);
            for (size_t group = 0; group < groups_.size(); ++group)
                for (const size_t voter : groups_[group])
                    weights[group] += voters_[voter].programs;
            const uint64_t heaviest = weights.empty() ? 0 : *std::max_element(weights.begin(), weights.end());
            for (size_t group = 0; group < groups_.size(); ++group)
                outvoted_[group] = heaviest >= 2 && heaviest > weights[group];
            return;
        }
        std::vector<std::optional<std::vector<StepPiece>>> profiles(groups_.size());
        const auto profile = [&](size_t group) -> const std::vector<StepPiece>& {
            if (!profiles[group]) {
                std::vector<const PcrTimeline*> timelines;
                for (const size_t voter : groups_[group])
                    timelines.push_back(voters_[voter].clock);
                profiles[group] = stepProfile(timelines);
            }
            return *profiles[group];
        };
        // The PIDs nobody names: each pair of groups where the other has two voters or more weighed
        // over the stream both cover.
        const auto outweighs = [&](size_t group, size_t other) {
            const auto [mine, theirs] = sharedSteps(profile(group), profile(other));
            return mine > theirs;
        };
        for (size_t group = 0; group < groups_.size(); ++group)
            for (size_t other = 0; other < groups_.size() && !outvoted_[group]; ++other)
                outvoted_[group] = other != group && groups_[other].size() >= 2 && outweighs(other, group);
    }

    std::vector<Voter> voters_;
    std::vector<std::vector<size_t>> groups_;  // the voters of each clock, in the vote's order
    std::vector<size_t> groupOf_;              // by voter
    std::vector<bool> outvoted_;               // by group
};

}  // namespace

ClockCandidates::ClockCandidates(StreamClock::PcrPidNamed named, uint64_t choiceWaitBytes)
    : named_(std::move(named)),
      choiceWaitBytes_(choiceWaitBytes),
      places_(kPids, -1),
      sightings_(kPids),
      lights_(kPids)
{
    candidates_.reserve(kMaxCandidates);
}

ClockCandidates::~ClockCandidates() = default;

ClockCandidates::Candidate* ClockCandidates::track(uint64_t position, uint16_t pid, uint64_t pcr,
                                                   bool discontinuityIndicator, bool chosen)
{
    const Sighting before = sightings_[pid];
    const std::optional<PcrPidNaming> naming = namingOf(pid);
    sightings_[pid] = {position, pcr, naming.has_value()};
    Candidate* candidate = nullptr;
    // The standings change with a place given, a first sound step or a name; the rates a vote
    // compares with every sound step. A stream of PCRs that are no sound step (jumps, repeats, a
    // clock that does not move) asks for no vote.
    if (const int16_t index = places_[pid]; index >= 0) {
        candidate = &candidates_[size_t(index)];
        const bool started = candidate->timeline->started();
        if (candidate->timeline->onPcr(position, pcr, discontinuityIndicator)) {
            ratesMoved_ = true;
            standingsChanged_ = standingsChanged_ || !started;
        }
    } else {
        // Once the reference is chosen only the named PIDs are held to it.
        if (!chosen || naming)
            candidate = place(pid, before, position, pcr, discontinuityIndicator, naming.has_value());
        if (candidate == nullptr) {
            // A named PID without a place is followed all the same, on a light time line of its
            // own, so that it is held to the reference at the end of the input.
            if (naming || lights_[pid])
                followLight(pid, before, position, pcr, discontinuityIndicator);
            return nullptr;
        }
        standingsChanged_ = true;
    }
    standingsChanged_ = standingsChanged_ || weightOf(candidate->naming) != weightOf(naming);
    candidate->naming = naming;
    if (candidate->secondStepAt == kNone && candidate->timeline->soundSteps() >= 2)
        candidate->secondStepAt = position;
    markChoosable(*candidate, before.pcr != kNone ? before.position : kNone);
    return candidate;
}

const PcrTimeline* ClockCandidates::onPcr(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator)
{
    const bool namedBefore = sightings_[pid].named;
    Candidate* candidate = track(position, pid, pcr, discontinuityIndicator, false);
    if (candidate == nullptr)
        return nullptr;
    const bool waited = candidate->timeline->span() >= choiceWaitBytes_;
    if (voteDue(position, pid, candidate->named() && !namedBefore, waited) != VoteReason::None)
        vote(position, pid);
    rank();
    return waited && best_ != nullptr && best_->soundSteps() >= 2 ? best_ : nullptr;
}

void ClockCandidates::follow(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator)
{
    track(position, pid, pcr, discontinuityIndicator, true);
}

ClockCandidates::VoteReason ClockCandidates::voteDue(uint64_t position, uint16_t pid, bool newlyNamed,
                                                     bool waited) const
{
    if (!standingsChanged_ && !ratesMoved_)
        return VoteReason::None;  // nothing a vote weighs moved
    if (waited)
        return VoteReason::WaitEnded;
    if (standingsChanged_ && newlyNamed)
        return VoteReason::NewlyNamed;
    // A vote of many voters compares each pair of their clocks: it comes at most once in the stream
    // that pays for it, also when the standings change at every PCR (places changing hands).
    const uint64_t spacing = voteSpacing();
    const bool fewVoters = spacing == kVoteSpacingBytes;
    const bool spaced = position >= lastVoteAt_ + spacing;
    if (standingsChanged_ && (fewVoters || spaced))
        return VoteReason::StandingsChanged;
    if (ratesMoved_ && ((pid == lastVotePid_ && spaced) || position >= lastVoteAt_ + kVoteRoundBytes))
        return VoteReason::RoundOver;
    return VoteReason::None;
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
        candidate.naming = namingOf(candidate.timeline->pid());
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
    std::vector<ClockVote::Voter> clocks;
    for (const Candidate* voter : voters)
        clocks.push_back({voter->timeline.get(), weightOf(voter->naming)});
    const ClockVote result(std::move(clocks), !voters.empty() && !voters.front()->named());
    for (size_t v = 0; v < voters.size(); ++v)
        voters[v]->standing = result.outvoted(v) ? Standing::Outvoted : Standing::NotOutvoted;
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

NamedClocks ClockCandidates::namedClocks(const PcrTimeline& timing) const
{
    // The clock that times the stream first, then every named PID with a time, named or not when
    // its PCRs came: the candidates, then the PIDs followed without a place.
    const std::optional<PcrPidNaming> timingNaming = namingOf(timing.pid());
    std::vector<ClockVote::Voter> clocks = {{&timing, std::max<uint32_t>(weightOf(timingNaming), 1)}};
    const auto add = [&](const PcrTimeline& timeline) {
        if (&timeline == &timing || !timeline.started())
            return;
        if (const std::optional<PcrPidNaming> naming = namingOf(timeline.pid()))
            clocks.push_back({&timeline, weightOf(naming)});
    };
    for (const Candidate& candidate : candidates_)
        add(*candidate.timeline);
    for (const std::unique_ptr<PcrTimeline>& light : lights_)
        if (light)
            add(*light);
    const bool timingNamed = timingNaming.has_value();
    if (clocks.size() == 1 && !timingNamed)
        return {};
    // The named clocks vote, each weighing its programs; the one that times the stream weighs its
    // programs too, one when no PMT names it.
    const ClockVote vote(clocks, false);
    NamedClocks result;
    result.timingOutvoted = vote.outvoted(0);
    // Those that agree with the clock that times the stream (the keepers), and those that do not.
    std::vector<size_t> keepers = {0};
    std::vector<bool> keeps(clocks.size(), true);
    for (size_t c = 1; c < clocks.size(); ++c) {
        keeps[c] = vote.agree(0, c);
        if (keeps[c])
            keepers.push_back(c);
    }
    for (size_t c = timingNamed ? 0 : 1; c < clocks.size(); ++c) {
        // A clock is said to disagree only where the stream shows it: with the clock that times the
        // stream, or with one that agrees with that one, over stream they share (agreement None,
        // not Untested).
        const bool agrees = keeps[c] || std::none_of(keepers.begin(), keepers.end(), [&](size_t keeper) {
                                return vote.agreementOf(keeper, c) == ClockAgreement::None;
                            });
        result.clocks.push_back({clocks[c].clock->pid(), clocks[c].clock->byteRate(), agrees});
    }
    std::sort(result.clocks.begin(), result.clocks.end(),
              [](const NamedClock& a, const NamedClock& b) { return a.pid < b.pid; });
    return result;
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
        std::unique_ptr<PcrTimeline>& displaced = candidates_[index].timeline;
        places_[displaced->pid()] = -1;
        if (displaced.get() == best_)
            best_ = nullptr;
        // A named PID that loses its place (it stopped sending) is still held to the reference at
        // the end: its time line goes on as a light one.
        if (namingOf(displaced->pid())) {
            displaced->setMaxKept(kMaxLightPcrs);
            lights_[displaced->pid()] = std::move(displaced);
        }
    } else {
        candidates_.emplace_back();
    }
    Candidate& candidate = candidates_[index];
    candidate.naming = std::nullopt;
    candidate.secondStepAt = kNone;
    candidate.choosableAt = kNone;
    candidate.standing = Standing::NoSay;
    if (lights_[pid]) {
        // Followed without a place until now: its time line moves into the place.
        candidate.timeline = std::move(lights_[pid]);
        candidate.timeline->setMaxKept(kMaxCandidatePcrs);
    } else {
        candidate.timeline = std::make_unique<PcrTimeline>(pid, kMaxCandidatePcrs);
        if (before.pcr != kNone)
            candidate.timeline->onPcr(before.position, before.pcr, false);
    }
    candidate.timeline->onPcr(position, pcr, discontinuityIndicator);
    places_[pid] = int16_t(index);
    return &candidate;
}

void ClockCandidates::followLight(uint16_t pid, const Sighting& before, uint64_t position, uint64_t pcr,
                                  bool discontinuityIndicator)
{
    std::unique_ptr<PcrTimeline>& light = lights_[pid];
    if (!light) {
        light = std::make_unique<PcrTimeline>(pid, kMaxLightPcrs);
        if (before.pcr != kNone)
            light->onPcr(before.position, before.pcr, false);
    }
    light->onPcr(position, pcr, discontinuityIndicator);
}

void ClockCandidates::markChoosable(Candidate& candidate, uint64_t previous)
{
    if (candidate.choosableAt != kNone || !candidate.named() || candidate.secondStepAt == kNone)
        return;
    const uint64_t from = std::max(candidate.naming->at, candidate.secondStepAt);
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

std::optional<PcrPidNaming> ClockCandidates::namingOf(uint16_t pid) const
{
    // A program's clock is the PCR PID its present PMT names: a PID that no listed program names
    // any more (its PMT names another since, or its program left the PAT) is no program's clock,
    // and weighs as a PID nobody names.
    std::optional<PcrPidNaming> naming = named_ ? named_(pid) : std::nullopt;
    return naming && naming->programs != 0 ? naming : std::nullopt;
}

const PcrTimeline* ClockCandidates::find(uint16_t pid) const
{
    const int16_t index = pid < kPids ? places_[pid] : -1;
    return index >= 0 ? candidates_[size_t(index)].timeline.get() : nullptr;
}

const PcrTimeline* ClockCandidates::findLight(uint16_t pid) const
{
    return pid < kPids ? lights_[pid].get() : nullptr;
}

}  // namespace orv
