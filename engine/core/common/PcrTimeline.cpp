#include "engine/core/common/PcrTimeline.h"

#include "engine/core/common/StreamClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {

constexpr int64_t kTickLimit = StreamClock::kTickLimit;

// a x b / c without overflow (c not 0), saturated to 64 bits.
uint64_t scale(uint64_t a, uint64_t b, uint64_t c)
{
    const unsigned __int128 value = (unsigned __int128)a * b / c;
    return value > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                         : static_cast<uint64_t>(value);
}

// A time `ticks` after `from` (both within the limit), held at the limit.
int64_t later(int64_t from, uint64_t ticks)
{
    return ticks >= uint64_t(kTickLimit - from) ? kTickLimit : from + int64_t(ticks);
}

// A time the clock gives: none at the limit or beyond.
std::optional<int64_t> timed(int64_t ticks)
{
    return ticks < kTickLimit && ticks > -kTickLimit ? std::optional<int64_t>(ticks) : std::nullopt;
}

uint64_t forward(uint64_t pcr, uint64_t from)
{
    return (pcr + StreamClock::kPcrModulo - from) % StreamClock::kPcrModulo;
}

}  // namespace

PcrTimeline::PcrTimeline(uint16_t pid, size_t maxKept)
    : pid_(pid), maxKept_(maxKept), anchorSpacing_(StreamClock::kAnchorSpacingTicks)
{
}

uint64_t PcrTimeline::firstStepBytes(uint64_t fromPosition, uint64_t fromPcr, uint64_t position, uint64_t pcr,
                                     bool discontinuityIndicator)
{
    if (position <= fromPosition || discontinuityIndicator)
        return 0;
    const uint64_t ticks = forward(pcr, fromPcr);
    const uint64_t bytes = position - fromPosition;
    return ticks > 0 && classifyPcrStep(ticks, bytes, false, PcrMeasure{}) != PcrStepKind::Jump ? bytes : 0;
}

bool PcrTimeline::onPcr(uint64_t position, uint64_t pcr, bool discontinuityIndicator)
{
    if (!last_.seen) {
        firstPosition_ = lastSeen_ = position;
        last_ = {position, pcr, true};
        return false;
    }
    if (position <= lastSeen_)
        return false;
    longestGap_ = std::max(longestGap_, position - lastSeen_);
    lastSeen_ = position;
    lastPending_ = false;
    if (discontinuityIndicator) {
        // A new time base from this PCR on: no PCR after it says what those pending were, so they
        // are passed over.
        leaveOutPending();
        lastStep_.valid = false;
        if (started())
            bridge(position, pcr);
        last_ = {position, pcr, true};
        return false;
    }
    const Grade fromLine = grade(last_, position, pcr);
    if (fromLine == Grade::Unsound && replacesLast(position, pcr)) {
        // The runs held after the stray were strays too: the line goes on from before them all.
        takeBack();
        leaveOutPending();
        goOn(position, pcr);
        return true;
    }
    // The earliest run pending it goes on from: a sound step from the run's last PCR, where its step
    // from the line is unsound or doubtful, or the run's PCRs already agree with each other (the
    // fifth of a run 60 ms ahead is 160 ms on from the line over 100 ms of bytes, in keeping with
    // them, and 20 ms on from the run over 20 ms of them), or the step from the run is closer to
    // the bytes at the rate measured (a PCR a tick after the one before is no run the next goes on
    // from: it rejoins the line).
    std::optional<size_t> run;
    for (size_t r = 0; r < pending_.size() && !run; ++r) {
        const Run& candidate = pending_[r];
        if (grade(candidate.pcrs.back(), position, pcr, candidate.measured) == Grade::Sound &&
            (fromLine != Grade::Sound || candidate.pcrs.size() >= 2 ||
             offTheBytes(candidate.pcrs.back(), position, pcr) < offTheBytes(last_, position, pcr)))
            run = r;
    }
    switch (verdict(fromLine, run.has_value())) {
    case Verdict::Keep:
        leaveOutPending();
        goOn(position, pcr);
        return true;
    case Verdict::Hold:
        if (run)
            return grow(*run, position, pcr);
        startRun(position, pcr, false);
        return false;
    case Verdict::LeaveOut:
        startRun(position, pcr, true);
        return false;
    }
    return false;
}

std::optional<uint64_t> PcrTimeline::heldPosition() const
{
    return lastPending_ ? std::optional<uint64_t>(lastSeen_) : std::nullopt;
}

PcrTimeline::Grade PcrTimeline::grade(const LastPcr& from, uint64_t position, uint64_t pcr,
                                      const PcrMeasure& measured) const
{
    // Before the time line started nothing is measured: a step may start it when it is forward, at
    // most a second and no faster than any transport stream (firstStepBytes).
    if (position <= from.position)
        return Grade::Unsound;
    switch (classifyPcrStep(forward(pcr, from.pcr), position - from.position, false, measured)) {
    case PcrStepKind::Interval:
    case PcrStepKind::Spacing:
        return Grade::Sound;
    case PcrStepKind::OffTheBytes:
        return Grade::Doubtful;
    case PcrStepKind::Jump:
        break;
    }
    return Grade::Unsound;
}

uint64_t PcrTimeline::offTheBytes(const LastPcr& from, uint64_t position, uint64_t pcr) const
{
    const uint64_t ticks = forward(pcr, from.pcr);
    const uint64_t expected = measured_.empty() ? ticks : scale(position - from.position, measured_.ticks, measured_.bytes);
    return ticks > expected ? ticks - expected : expected - ticks;
}

bool PcrTimeline::replacesLast(uint64_t position, uint64_t pcr) const
{
    if (!lastStep_.valid || forward(pcr, last_.pcr) < StreamClock::kPcrModulo / 2)
        return false;  // no step to take back, or the clock did not go back
    return grade(lastStep_.from, position, pcr, lastStep_.measured) == Grade::Sound;
}

void PcrTimeline::takeBack()
{
    const LastPcr stray = last_;
    if (soundSteps_ <= 1) {
        // The first step: the time line starts again from the PCR before it.
        anchors_.clear();
        stretches_.clear();
        soundSteps_ = 0;
        soundBytes_ = 0;
    } else {
        if (anchors_.size() > 2 && anchors_.back().position == stray.position)
            anchors_.pop_back();
        if (lastStep_.newStretch)
            stretches_.pop_back();
        else
            stretches_.back() = lastStep_.stretch;
        if (soundSteps_ < std::numeric_limits<uint32_t>::max())
            --soundSteps_;
        soundBytes_ -= stray.position - lastStep_.from.position;
    }
    measured_ = lastStep_.measured;
    lastStepBytes_ = lastStep_.stepBytes;
    lastStepTicks_ = lastStep_.stepTicks;
    lastTicks_ = lastStep_.fromTicks;
    last_ = lastStep_.from;
    lastStep_.valid = false;
    lastStray_ = stray.position;
}

void PcrTimeline::goOn(uint64_t position, uint64_t pcr)
{
    const bool extends = !stretches_.empty() && stretches_.back().to == last_.position;
    lastStep_ = {true,
                 last_,
                 lastTicks_,
                 measured_,
                 lastStepBytes_,
                 lastStepTicks_,
                 extends ? stretches_.back() : Stretch{},
                 !extends};
    if (started())
        step(position, pcr);
    else
        start(position, pcr);
}

bool PcrTimeline::grow(size_t run, uint64_t position, uint64_t pcr)
{
    Run& pending = pending_[run];
    const LastPcr back = pending.pcrs.back();
    const uint64_t ticks = forward(pcr, back.pcr);
    const uint64_t bytes = position - back.position;
    pending.measured.add(ticks, bytes);
    pending.pcrs.push_back({position, pcr, true});
    // A run held whose second PCR keeps the rate of the run's first step, far off the rates the
    // line showed, is the stream's rate changing (a stray ahead is followed by steps at the line's
    // rate): it goes on the line at once. Before the time line started, the first two PCRs that
    // agree start it.
    bool rateChanged = false;
    if (started() && !pending.fromJump && pending.pcrs.size() == 2) {
        PcrMeasure firstStep;
        firstStep.add(forward(back.pcr, last_.pcr), back.position - last_.position);
        rateChanged = classifyPcrStep(ticks, bytes, false, firstStep) == PcrStepKind::Interval &&
                      classifyPcrStep(ticks, bytes, false, measured_) == PcrStepKind::OffTheBytes;
    }
    if (!rateChanged && pending.pcrs.size() < (started() ? kMaxRun : 2)) {
        lastPending_ = true;  // the line did not move: its last step may still be taken back
        return false;
    }
    take(run);
    return true;
}

void PcrTimeline::startRun(uint64_t position, uint64_t pcr, bool fromJump)
{
    Run run;
    run.fromJump = fromJump;
    run.measured = measured_;
    // A run that goes on the line steps from it: its first step counts among the rates it shows.
    if (!fromJump)
        run.measured.add(forward(pcr, last_.pcr), position - last_.position);
    run.pcrs.push_back({position, pcr, true});
    pending_.push_back(std::move(run));
    if (pending_.size() > kMaxRuns) {
        // The earliest run goes: nothing after it went on from it for all those PCRs.
        lastStray_ = pending_.front().pcrs.back().position;
        pending_.erase(pending_.begin());
    }
    lastPending_ = !fromJump;
}

void PcrTimeline::take(size_t run)
{
    const Run taken = std::move(pending_[run]);
    pending_.erase(pending_.begin() + std::ptrdiff_t(run));
    leaveOutPending();
    const LastPcr& first = taken.pcrs.front();
    if (!started())
        last_ = first;  // what came before it started no time
    else if (taken.fromJump)
        bridge(first.position, first.pcr);
    else
        goOn(first.position, first.pcr);
    for (size_t i = 1; i < taken.pcrs.size(); ++i)
        goOn(taken.pcrs[i].position, taken.pcrs[i].pcr);
    lastStep_.valid = false;
}

void PcrTimeline::leaveOutPending()
{
    for (const Run& run : pending_)
        lastStray_ = std::max(lastStray_.value_or(0), run.pcrs.back().position);
    pending_.clear();
}

void PcrTimeline::start(uint64_t position, uint64_t pcr)
{
    const uint64_t bytes = position - last_.position;
    const uint64_t ticks = forward(pcr, last_.pcr);
    lastTicks_ = later(0, ticks);
    anchors_.push_back({last_.position, 0});
    anchors_.push_back({position, lastTicks_});
    measured_ = {};
    measured_.add(ticks, bytes);
    lastStepBytes_ = soundBytes_ = bytes;
    lastStepTicks_ = ticks;
    soundSteps_ = 1;
    cover(position);
    last_ = {position, pcr, true};
}

void PcrTimeline::step(uint64_t position, uint64_t pcr)
{
    const uint64_t bytes = position - last_.position;
    const uint64_t ticks = forward(pcr, last_.pcr);
    if (measured_.ticks < StreamClock::kRateSpanTicks || ticks <= StreamClock::kIntervalTicks)
        measured_.add(ticks, bytes);
    lastStepBytes_ = bytes;
    lastStepTicks_ = ticks;
    if (soundSteps_ < std::numeric_limits<uint32_t>::max())
        ++soundSteps_;  // held at its largest: a count that wrapped to 0 would say none
    soundBytes_ += bytes;
    cover(position);
    lastTicks_ = later(lastTicks_, ticks);
    keep(position, lastTicks_);
    last_ = {position, pcr, true};
}

void PcrTimeline::bridge(uint64_t position, uint64_t pcr)
{
    // The stream's time runs on at the rate the sound steps measured: the last step alone may have
    // been a stray's, or the one a jump made.
    lastTicks_ = later(lastTicks_, scale(position - last_.position, measured_.ticks, measured_.bytes));
    keep(position, lastTicks_);
    last_ = {position, pcr, true};
}

void PcrTimeline::cover(uint64_t position)
{
    const uint64_t bytes = position - last_.position;
    if (!stretches_.empty() && stretches_.back().to == last_.position) {
        stretches_.back().to = position;
        stretches_.back().covered += bytes;
        ++stretches_.back().steps;
        return;
    }
    if (stretches_.size() == kMaxStretches) {
        // The two neighbours with the least stream between them (the first such pair) become one.
        size_t closest = 0;
        for (size_t i = 1; i + 1 < stretches_.size(); ++i) {
            if (stretches_[i + 1].from - stretches_[i].to < stretches_[closest + 1].from - stretches_[closest].to)
                closest = i;
        }
        stretches_[closest].to = stretches_[closest + 1].to;
        stretches_[closest].covered += stretches_[closest + 1].covered;
        stretches_[closest].steps += stretches_[closest + 1].steps;
        stretches_.erase(stretches_.begin() + std::ptrdiff_t(closest) + 1);
    }
    stretches_.push_back({last_.position, position, bytes, 1});
}

void PcrTimeline::keep(uint64_t position, int64_t ticks)
{
    if (uint64_t(ticks - anchors_.back().ticks) < anchorSpacing_)
        return;
    if (anchors_.size() >= maxKept_)
        thin();
    anchors_.push_back({position, ticks});
}

void PcrTimeline::thin()
{
    size_t kept = 1;
    for (size_t i = 2; i < anchors_.size(); i += 2)
        anchors_[kept++] = anchors_[i];
    if (anchors_[kept - 1].position != anchors_.back().position)
        anchors_[kept++] = anchors_.back();
    anchors_.resize(kept);
    anchorSpacing_ *= 2;
}

void PcrTimeline::setMaxKept(size_t maxKept)
{
    maxKept_ = std::max<size_t>(maxKept, 2);
    // Two PCRs (the first and the last) are never thinned.
    while (anchors_.size() > maxKept_)
        thin();
    // A time line kept lighter from now on gives back the memory of those it kept before.
    if (anchors_.capacity() > 2 * maxKept_)
        anchors_.shrink_to_fit();
}

PcrTimeline::Rate PcrTimeline::rate() const
{
    if (measured_.empty())
        return {};
    return {double(measured_.ticks) / double(measured_.bytes), double(kJitterTicks) / double(measured_.ticks)};
}

bool PcrTimeline::Rate::agreesWith(const Rate& other) const
{
    const double allowed = 1.0 / double(kAgreement) + jitterShare + other.jitterShare;
    return std::abs(ticksPerByte - other.ticksPerByte) <= allowed * std::max(ticksPerByte, other.ticksPerByte);
}

std::optional<std::pair<uint64_t, uint64_t>> PcrTimeline::pcrsWithin(uint64_t from, uint64_t to) const
{
    const auto first = std::lower_bound(anchors_.begin(), anchors_.end(), from,
                                        [](const Anchor& a, uint64_t p) { return a.position < p; });
    if (first == anchors_.end() || first->position > to)
        return std::nullopt;
    uint64_t last = last_.position;
    if (last > to) {
        const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), to,
                                            [](uint64_t p, const Anchor& a) { return p < a.position; });
        last = (after - 1)->position;
    }
    if (last <= first->position)
        return std::nullopt;
    return std::make_pair(first->position, last);
}

ClockAgreement agreement(const PcrTimeline& a, const PcrTimeline& b)
{
    if (a.rate().agreesWith(b.rate()))
        return ClockAgreement::Rates;
    const uint64_t from = std::max(a.anchors_.front().position, b.anchors_.front().position);
    const uint64_t to = std::min(a.last_.position, b.last_.position);
    // Between two PCRs of one of them (their times its own, not interpolated) each counts its time;
    // the other's interpolates between its own PCRs, which is exact where the stream's rate holds
    // and off where it changes between two of them: of the two ways, the closer one counts.
    std::optional<double> closest;
    for (const auto& [exact, interpolated] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        const std::optional<std::pair<uint64_t, uint64_t>> ends = to > from ? exact->pcrsWithin(from, to) : std::nullopt;
        if (!ends)
            continue;
        const std::optional<int64_t> a0 = exact->ticksAt(ends->first), a1 = exact->ticksAt(ends->second);
        const std::optional<int64_t> b0 = interpolated->ticksAt(ends->first), b1 = interpolated->ticksAt(ends->second);
        if (!a0 || !a1 || !b0 || !b1)
            continue;
        const double mine = double(*a1 - *a0), theirs = double(*b1 - *b0);
        const double allowed = std::max(mine, theirs) / double(PcrTimeline::kAgreement) +
                               2.0 * double(PcrTimeline::kJitterTicks);
        const double off = std::abs(mine - theirs) - allowed;
        closest = closest ? std::min(*closest, off) : off;
    }
    if (!closest)
        return ClockAgreement::Untested;
    return *closest <= 0 ? ClockAgreement::CountedTime : ClockAgreement::None;
}

// The time of a position between two kept PCRs, from the bytes.
int64_t PcrTimeline::between(const Anchor& from, const Anchor& to, uint64_t position)
{
    if (to.position <= from.position)
        return from.ticks;
    // At most the time of `to`.
    return from.ticks +
           int64_t(scale(position - from.position, uint64_t(to.ticks - from.ticks), to.position - from.position));
}

std::optional<int64_t> PcrTimeline::ticksAt(uint64_t position) const
{
    const Anchor& first = anchors_.front();
    if (position <= first.position) {
        // At the rate of the first step.
        const Anchor& second = anchors_[1];
        const uint64_t before =
            scale(first.position - position, uint64_t(second.ticks - first.ticks), second.position - first.position);
        return before < uint64_t(kTickLimit) ? timed(first.ticks - int64_t(before)) : std::nullopt;
    }
    // Past the last PCR, at the rate of the last sound step.
    if (position >= last_.position)
        return timed(later(lastTicks_, scale(position - last_.position, lastStepTicks_, lastStepBytes_)));
    // Between the PCRs around the position: the kept ones, and the last one (kept or not).
    const Anchor& lastKept = anchors_.back();
    if (position >= lastKept.position)
        return timed(between(lastKept, {last_.position, lastTicks_}, position));
    const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), position,
                                        [](uint64_t p, const Anchor& a) { return p < a.position; });
    return timed(between(*(after - 1), *after, position));
}

std::optional<uint64_t> PcrTimeline::byteRate() const
{
    if (lastTicks_ <= 0 || lastTicks_ >= kTickLimit)
        return std::nullopt;
    const uint64_t rate =
        scale(last_.position - anchors_.front().position, StreamClock::kTicksPerSecond, uint64_t(lastTicks_));
    return rate != 0 ? std::optional<uint64_t>(rate) : std::nullopt;
}

}  // namespace orv
