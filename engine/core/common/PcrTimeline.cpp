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
    if (discontinuityIndicator) {
        // A new time base from this PCR on: no PCR after it says what those before it held or left
        // out were, so they are passed over.
        if (held_.seen)
            lastStray_ = held_.position;
        else if (!leftOut_.empty())
            lastStray_ = leftOut_.back().position;
        held_ = {};
        leftOut_.clear();
        if (started())
            bridge(position, pcr);
        last_ = {position, pcr, true};
        return false;
    }
    bool stepped = false;
    if (held_.seen) {
        if (grade(held_, position, pcr) == Grade::Unsound && grade(last_, position, pcr) == Grade::Sound) {
            // The PCRs around it agree with each other and not with it: a stray value.
            lastStray_ = held_.position;
        } else {
            step(held_.position, held_.pcr);
            stepped = true;
        }
        held_ = {};
    }
    return goOn(position, pcr) || stepped;
}

std::optional<uint64_t> PcrTimeline::heldPosition() const
{
    return held_.seen ? std::optional<uint64_t>(held_.position) : std::nullopt;
}

bool PcrTimeline::goOn(uint64_t position, uint64_t pcr)
{
    Grade from = grade(last_, position, pcr);
    if (from == Grade::Unsound) {
        // Of the PCRs left out, the earliest this one steps from started a new time base there,
        // unsignalled; those after it were strays.
        const auto base = std::find_if(leftOut_.begin(), leftOut_.end(), [&](const LastPcr& left) {
            return grade(left, position, pcr) != Grade::Unsound;
        });
        if (base == leftOut_.end()) {
            // Left out until a later PCR shows whether the line goes on from it.
            if (leftOut_.size() == kMaxLeftOut)
                leftOut_.erase(leftOut_.begin());
            leftOut_.push_back({position, pcr, true});
            return false;
        }
        if (started())
            bridge(base->position, base->pcr);
        last_ = *base;
        from = grade(last_, position, pcr);
    }
    // The PCRs left out that the line does not go on from were strays.
    if (!leftOut_.empty() && leftOut_.back().position != last_.position)
        lastStray_ = leftOut_.back().position;
    leftOut_.clear();
    if (from == Grade::Doubtful) {
        held_ = {position, pcr, true};
        return false;
    }
    if (started())
        step(position, pcr);
    else
        start(position, pcr);
    return true;
}

PcrTimeline::Grade PcrTimeline::grade(const LastPcr& from, uint64_t position, uint64_t pcr) const
{
    if (!started())
        return firstStepBytes(from.position, from.pcr, position, pcr, false) != 0 ? Grade::Sound : Grade::Unsound;
    if (position <= from.position)
        return Grade::Unsound;
    switch (classifyPcrStep(forward(pcr, from.pcr), position - from.position, false, measured_)) {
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
