#include "engine/core/common/StreamClock.h"

#include "engine/core/common/ClockCandidates.h"
#include "engine/core/common/PcrTimeline.h"
#include "engine/core/demux/TsPacketView.h"

namespace orv {

namespace {

constexpr uint64_t kLongestSpacingTicks = StreamClock::kTicksPerSecond;
constexpr size_t kPidCount = 8192;
constexpr uint16_t kNullPid = 0x1FFF;

// a x b < c x d, exactly.
bool productBelow(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    return (unsigned __int128)a * b < (unsigned __int128)c * d;
}

// The ticks are within a factor of two of the bytes at the rate measured (not empty).
bool matchesTheBytes(uint64_t ticks, uint64_t bytes, const PcrMeasure& measured)
{
    const unsigned __int128 expected = (unsigned __int128)bytes * measured.ticks / measured.bytes;
    return (unsigned __int128)ticks <= 2 * expected && 2 * (unsigned __int128)ticks >= expected;
}

// The ticks a byte are within a factor of two of those the steps measured have shown: at least
// half the fastest's, at most twice the slowest's (not empty).
bool withinTheRatesShown(uint64_t ticks, uint64_t bytes, const PcrMeasure& measured)
{
    const PcrMeasure::Shown shown = measured.shown();
    if (shown.slowestBytes == 0)
        return true;  // steps of no bytes only: no rate shown
    return !productBelow(2 * ticks, shown.fastestBytes, shown.fastestTicks, bytes) &&
           !productBelow(2 * shown.slowestTicks, bytes, ticks, shown.slowestBytes);
}

}  // namespace

void PcrMeasure::Shown::add(uint64_t stepTicks, uint64_t stepBytes)
{
    if (stepBytes == 0)
        return;  // no rate of its own
    if (slowestBytes == 0 || productBelow(slowestTicks, stepBytes, stepTicks, slowestBytes)) {
        slowestTicks = stepTicks;
        slowestBytes = stepBytes;
    }
    if (fastestBytes == 0 || productBelow(stepTicks, fastestBytes, fastestTicks, stepBytes)) {
        fastestTicks = stepTicks;
        fastestBytes = stepBytes;
    }
}

void PcrMeasure::add(uint64_t stepTicks, uint64_t stepBytes)
{
    ticks += stepTicks;
    bytes += stepBytes;
    window.add(stepTicks, stepBytes);
    windowTicks += stepTicks;
    if (windowTicks >= kShownTicks) {
        // A window full: the next starts, the rates of this one still shown beside it.
        before = window;
        window = {};
        windowTicks = 0;
    }
}

PcrMeasure::Shown PcrMeasure::shown() const
{
    Shown both = window;
    if (before.slowestBytes != 0) {
        both.add(before.slowestTicks, before.slowestBytes);
        both.add(before.fastestTicks, before.fastestBytes);
    }
    return both;
}

PcrStepKind classifyPcrStep(uint64_t ticks, uint64_t bytes, bool discontinuityIndicator, const PcrMeasure& measured)
{
    if (discontinuityIndicator || ticks >= StreamClock::kPcrModulo / 2)
        return PcrStepKind::Jump;  // a new time base, or the clock went back
    if ((unsigned __int128)bytes * StreamClock::kTicksPerSecond >
        (unsigned __int128)StreamClock::kMaxBytesPerSecond * ticks)
        return PcrStepKind::Jump;  // faster than any transport stream runs (bytes in no time: a repeat)
    if (ticks <= StreamClock::kIntervalTicks) {
        return measured.empty() || withinTheRatesShown(ticks, bytes, measured) ? PcrStepKind::Interval
                                                                               : PcrStepKind::OffTheBytes;
    }
    if (measured.ticks < StreamClock::kRateSpanTicks || measured.bytes == 0)
        return ticks <= kLongestSpacingTicks ? PcrStepKind::Spacing : PcrStepKind::Jump;
    return matchesTheBytes(ticks, bytes, measured) ? PcrStepKind::Spacing : PcrStepKind::Jump;
}

StreamClock::StreamClock() : choiceWait_(ClockCandidates::kChoiceWaitBytes) {}
StreamClock::~StreamClock() = default;

void StreamClock::setPcrPidNamed(PcrPidNamed named)
{
    std::lock_guard lock(mutex_);
    named_ = std::move(named);
}

void StreamClock::setChoiceWait(uint64_t bytes)
{
    std::lock_guard lock(mutex_);
    choiceWait_ = bytes;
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
    if (pid >= kPidCount)
        return;
    pcr %= kPcrModulo;
    std::lock_guard lock(mutex_);
    if (reference_) {
        // The others are followed on, to be held to it at the end of the input.
        if (pid == reference_->pid())
            reference_->onPcr(position, pcr, discontinuityIndicator);
        else
            candidates_->follow(position, pid, pcr, discontinuityIndicator);
        return;
    }
    if (!candidates_) {
        // A PCR_PID of 0x1FFF says the program has no PCR: it names no PID.
        candidates_ = std::make_unique<ClockCandidates>(
            [named = named_](uint16_t other) { return other != kNullPid && named ? named(other) : std::nullopt; },
            choiceWait_);
    }
    if (const PcrTimeline* chosen = candidates_->onPcr(position, pid, pcr, discontinuityIndicator)) {
        reference_ = candidates_->take(*chosen);
        reference_->setMaxKept(kMaxKeptPcrs);
    }
}

const PcrTimeline* StreamClock::timing() const
{
    if (reference_)
        return reference_.get();
    return candidates_ ? candidates_->best() : nullptr;
}

void StreamClock::reset()
{
    std::lock_guard lock(mutex_);
    reference_.reset();
    candidates_.reset();
}

std::optional<uint16_t> StreamClock::referencePid() const
{
    std::lock_guard lock(mutex_);
    const PcrTimeline* timeline = timing();
    return timeline != nullptr ? std::optional<uint16_t>(timeline->pid()) : std::nullopt;
}

std::optional<int64_t> StreamClock::ticksAt(uint64_t position) const
{
    std::lock_guard lock(mutex_);
    const PcrTimeline* timeline = timing();
    return timeline != nullptr ? timeline->ticksAt(position) : std::nullopt;
}

std::optional<uint64_t> StreamClock::ticksBetween(uint64_t from, uint64_t to) const
{
    std::lock_guard lock(mutex_);
    const PcrTimeline* timeline = timing();
    if (timeline == nullptr)
        return std::nullopt;
    const std::optional<int64_t> start = timeline->ticksAt(from);
    const std::optional<int64_t> end = timeline->ticksAt(to);
    if (!start || !end)
        return std::nullopt;
    // Both within the limit: the difference fits.
    return *end > *start ? uint64_t(*end - *start) : 0;
}

std::optional<uint64_t> StreamClock::msBetween(uint64_t from, uint64_t to) const
{
    const std::optional<uint64_t> ticks = ticksBetween(from, to);
    return ticks ? std::optional<uint64_t>(*ticks / kTicksPerMs) : std::nullopt;
}

std::optional<uint64_t> StreamClock::byteRate() const
{
    std::lock_guard lock(mutex_);
    const PcrTimeline* timeline = timing();
    return timeline != nullptr ? timeline->byteRate() : std::nullopt;
}

size_t StreamClock::keptPcrCount() const
{
    std::lock_guard lock(mutex_);
    const PcrTimeline* timeline = timing();
    return timeline != nullptr ? timeline->keptCount() : 0;
}

std::optional<uint64_t> StreamClock::settledPosition() const
{
    std::lock_guard lock(mutex_);
    return reference_ ? std::optional<uint64_t>(reference_->settledPosition()) : std::nullopt;
}

NamedClocks StreamClock::namedClocks() const
{
    std::lock_guard lock(mutex_);
    const PcrTimeline* timeline = timing();
    return timeline != nullptr ? candidates_->namedClocks(*timeline) : NamedClocks{};
}

}  // namespace orv
