#include "engine/core/common/StreamClock.h"

#include "engine/core/demux/TsPacketView.h"

#include <algorithm>
#include <limits>

namespace orv {

namespace {

constexpr uint64_t kIntervalTicks = 100 * StreamClock::kTicksPerMs;
constexpr uint64_t kLongestSpacingTicks = StreamClock::kTicksPerSecond;
// A second of sound steps gives the rate a longer step is held against.
constexpr uint64_t kRateSpanTicks = StreamClock::kTicksPerSecond;

// a x b / c without overflow (c not 0), saturated to 64 bits.
uint64_t scale(uint64_t a, uint64_t b, uint64_t c)
{
    const unsigned __int128 value = (unsigned __int128)a * b / c;
    return value > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                         : static_cast<uint64_t>(value);
}

int64_t toTicks(uint64_t ticks)
{
    return ticks > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                 : static_cast<int64_t>(ticks);
}

}  // namespace

// The time of a position between two PCRs of the reference, from the bytes.
int64_t StreamClock::between(const Anchor& from, const Anchor& to, uint64_t position)
{
    if (to.position <= from.position)
        return from.ticks;
    return from.ticks +
           toTicks(scale(position - from.position, uint64_t(to.ticks - from.ticks), to.position - from.position));
}

PcrStepKind classifyPcrStep(uint64_t ticks, uint64_t bytes, bool discontinuityIndicator, uint64_t measuredTicks,
                        uint64_t measuredBytes)
{
    if (discontinuityIndicator || ticks >= StreamClock::kPcrModulo / 2)
        return PcrStepKind::Jump;  // a new time base, or the clock went back
    if (ticks <= kIntervalTicks)
        return PcrStepKind::Interval;
    if (measuredTicks < kRateSpanTicks || measuredBytes == 0)
        return ticks <= kLongestSpacingTicks ? PcrStepKind::Spacing : PcrStepKind::Jump;
    // The ticks the bytes took at the measured rate.
    const unsigned __int128 expected = (unsigned __int128)bytes * measuredTicks / measuredBytes;
    return (unsigned __int128)ticks <= 2 * expected && 2 * (unsigned __int128)ticks >= expected ? PcrStepKind::Spacing
                                                                                                : PcrStepKind::Jump;
}

uint64_t StreamClock::countPacket()
{
    const uint64_t next = position_.load(std::memory_order_relaxed) + kPacketBytes;
    position_.store(next, std::memory_order_relaxed);
    return next;
}

void StreamClock::onPcrPacket(uint64_t position, uint16_t pid, const uint8_t* packet)
{
    if ((packet[1] & 0x80) != 0)
        return;  // transport_error_indicator: the PCR may be anything
    onPcr(position, pid, packetPcrClock(packet), (packet[5] & 0x80) != 0);
}

void StreamClock::onPcr(uint64_t position, uint16_t pid, uint64_t pcr, bool discontinuityIndicator)
{
    if (pid >= 8192)
        return;
    pcr %= kPcrModulo;
    std::lock_guard lock(mutex_);
    if (hasReference_) {
        if (pid == referencePid_ && position > last_.position)
            follow(position, pcr, discontinuityIndicator);
        return;
    }
    if (candidates_.empty())
        candidates_.resize(8192);
    LastPcr& previous = candidates_[pid];
    if (previous.seen && position > previous.position && !discontinuityIndicator) {
        const uint64_t ticks = (pcr + kPcrModulo - previous.pcr) % kPcrModulo;
        const PcrStepKind step = classifyPcrStep(ticks, position - previous.position, false, 0, 0);
        if (ticks > 0 && step != PcrStepKind::Jump) {
            choose(pid, previous, position, pcr, ticks);
            return;
        }
    }
    previous = {position, pcr, true};
}

void StreamClock::choose(uint16_t pid, const LastPcr& previous, uint64_t position, uint64_t pcr, uint64_t ticks)
{
    hasReference_ = true;
    referencePid_ = pid;
    anchors_.push_back({previous.position, 0});
    anchors_.push_back({position, toTicks(ticks)});
    measuredBytes_ = lastStepBytes_ = position - previous.position;
    measuredTicks_ = lastStepTicks_ = ticks;
    last_ = {position, pcr, true};
    lastTicks_ = toTicks(ticks);
    candidates_.clear();
    candidates_.shrink_to_fit();
}

void StreamClock::follow(uint64_t position, uint64_t pcr, bool discontinuityIndicator)
{
    const uint64_t ticks = (pcr + kPcrModulo - last_.pcr) % kPcrModulo;
    const uint64_t bytes = position - last_.position;
    uint64_t advance = 0;
    if (classifyPcrStep(ticks, bytes, discontinuityIndicator, measuredTicks_, measuredBytes_) == PcrStepKind::Jump) {
        // The stream's time runs on at the rate of the last sound step.
        advance = scale(bytes, lastStepTicks_, lastStepBytes_);
    } else {
        advance = ticks;
        measuredBytes_ += bytes;
        measuredTicks_ += ticks;
        if (ticks > 0) {
            lastStepBytes_ = bytes;
            lastStepTicks_ = ticks;
        }
    }
    lastTicks_ = toTicks(uint64_t(lastTicks_) + advance);
    last_ = {position, pcr, true};
    keep(position, lastTicks_);
}

void StreamClock::keep(uint64_t position, int64_t ticks)
{
    if (uint64_t(ticks - anchors_.back().ticks) < anchorSpacing_)
        return;
    if (anchors_.size() >= kMaxKeptPcrs) {
        // Every other one, the first and the last kept.
        size_t kept = 1;
        for (size_t i = 2; i < anchors_.size(); i += 2)
            anchors_[kept++] = anchors_[i];
        if (anchors_[kept - 1].position != anchors_.back().position)
            anchors_[kept++] = anchors_.back();
        anchors_.resize(kept);
        anchorSpacing_ *= 2;
    }
    anchors_.push_back({position, ticks});
}

void StreamClock::reset()
{
    std::lock_guard lock(mutex_);
    candidates_.clear();
    hasReference_ = false;
    referencePid_ = 0;
    last_ = {};
    lastTicks_ = 0;
    measuredBytes_ = 0;
    measuredTicks_ = 0;
    lastStepBytes_ = 0;
    lastStepTicks_ = 0;
    anchors_.clear();
    anchorSpacing_ = kAnchorSpacingTicks;
}

std::optional<uint16_t> StreamClock::referencePid() const
{
    std::lock_guard lock(mutex_);
    return hasReference_ ? std::optional<uint16_t>(referencePid_) : std::nullopt;
}

std::optional<int64_t> StreamClock::ticksAt(uint64_t position) const
{
    std::lock_guard lock(mutex_);
    return ticksAtLocked(position);
}

std::optional<int64_t> StreamClock::ticksAtLocked(uint64_t position) const
{
    if (!hasReference_)
        return std::nullopt;
    const Anchor& first = anchors_.front();
    if (position <= first.position) {
        // At the rate of the reference's first step.
        const Anchor& second = anchors_[1];
        return first.ticks - toTicks(scale(first.position - position, uint64_t(second.ticks - first.ticks),
                                           second.position - first.position));
    }
    // Past the reference's last PCR, at the rate of its last sound step.
    if (position >= last_.position)
        return lastTicks_ + toTicks(scale(position - last_.position, lastStepTicks_, lastStepBytes_));
    // Between the PCRs around the position: the kept ones, and the last one (kept or not).
    const Anchor& lastKept = anchors_.back();
    if (position >= lastKept.position)
        return between(lastKept, {last_.position, lastTicks_}, position);
    const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), position,
                                        [](uint64_t p, const Anchor& a) { return p < a.position; });
    return between(*(after - 1), *after, position);
}

std::optional<uint64_t> StreamClock::ticksBetween(uint64_t from, uint64_t to) const
{
    std::lock_guard lock(mutex_);
    const std::optional<int64_t> start = ticksAtLocked(from);
    const std::optional<int64_t> end = ticksAtLocked(to);
    if (!start || !end)
        return std::nullopt;
    return *end > *start ? uint64_t(*end - *start) : 0;
}

std::optional<uint64_t> StreamClock::msBetween(uint64_t from, uint64_t to) const
{
    const std::optional<uint64_t> ticks = ticksBetween(from, to);
    return ticks ? std::optional<uint64_t>(*ticks / kTicksPerMs) : std::nullopt;
}

std::optional<uint64_t> StreamClock::byteRate() const
{
    const uint64_t bytes = position();
    const std::optional<uint64_t> ticks = ticksBetween(0, bytes);
    if (!ticks || *ticks == 0)
        return std::nullopt;
    return scale(bytes, kTicksPerSecond, *ticks);
}

size_t StreamClock::keptPcrCount() const
{
    std::lock_guard lock(mutex_);
    return anchors_.size();
}

std::optional<uint64_t> StreamClock::settledPosition() const
{
    std::lock_guard lock(mutex_);
    return hasReference_ ? std::optional<uint64_t>(anchors_.back().position) : std::nullopt;
}

}  // namespace orv
