#include "engine/core/common/StreamClock.h"

#include "engine/core/demux/TsPacketView.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace orv {

namespace {

constexpr uint64_t kIntervalTicks = 100 * StreamClock::kTicksPerMs;
constexpr uint64_t kLongestSpacingTicks = StreamClock::kTicksPerSecond;
// A second of sound steps gives the rate a longer step is held against.
constexpr uint64_t kRateSpanTicks = StreamClock::kTicksPerSecond;
constexpr size_t kPidCount = 8192;
constexpr uint16_t kNullPid = 0x1FFF;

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
    return ticks >= uint64_t(StreamClock::kTickLimit - from) ? StreamClock::kTickLimit : from + int64_t(ticks);
}

// A time the clock gives: none at the limit or beyond.
std::optional<int64_t> timed(int64_t ticks)
{
    return ticks < StreamClock::kTickLimit && ticks > -StreamClock::kTickLimit ? std::optional<int64_t>(ticks)
                                                                               : std::nullopt;
}

uint64_t forward(uint64_t pcr, uint64_t from)
{
    return (pcr + StreamClock::kPcrModulo - from) % StreamClock::kPcrModulo;
}

}  // namespace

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

// The time of one PID's PCRs, from its first sound step: the PCRs kept to time positions by, and
// what its steps measured.
class StreamClock::Timeline {
public:
    Timeline(uint16_t pid, size_t maxKept) : pid_(pid), maxKept_(maxKept) {}

    uint16_t pid() const { return pid_; }
    // One more PCR of the PID; a position not after the last one is none. True when it was a sound
    // step (the first, or one more), which is what moves the PID among the candidates.
    bool onPcr(uint64_t position, uint64_t pcr, bool discontinuityIndicator);
    void setMaxKept(size_t maxKept) { maxKept_ = maxKept; }

    // Has a sound step, and with it a time.
    bool started() const { return anchors_.size() >= 2; }
    uint32_t soundSteps() const { return soundSteps_; }
    uint64_t soundBytes() const { return soundBytes_; }
    // The stream from the PID's first PCR to its last.
    uint64_t span() const { return last_.position - firstPosition_; }
    uint64_t lastPosition() const { return last_.position; }
    // Its rate is within a factor of two of the other's (both started).
    bool agreesWith(const Timeline& other) const;

    // Started only.
    std::optional<int64_t> ticksAt(uint64_t position) const;
    std::optional<uint64_t> byteRate() const;
    uint64_t settledPosition() const { return anchors_.back().position; }
    size_t keptCount() const { return anchors_.size(); }

private:
    struct Anchor {
        uint64_t position;
        int64_t ticks;
    };
    struct LastPcr {
        uint64_t position = 0;
        uint64_t pcr = 0;
        bool seen = false;
    };

    void start(uint64_t position, uint64_t ticks);
    // True when the step was a sound one: no jump, and the clock moved on.
    bool follow(uint64_t position, uint64_t ticks, bool discontinuityIndicator);
    // Keeps the PCR just followed when it is far enough from the last kept one.
    void keep(uint64_t position, int64_t ticks);
    static int64_t between(const Anchor& from, const Anchor& to, uint64_t position);

    uint16_t pid_;
    size_t maxKept_;
    uint64_t firstPosition_ = 0;
    LastPcr last_;
    int64_t lastTicks_ = 0;  // the time of the last PCR
    // The rate a step over 100 ms is held against: the sound steps until they cover a second, the
    // steps of at most 100 ms from then on. The last sound step, whose rate bridges a jump and
    // times the stream past the last PCR.
    uint64_t measuredBytes_ = 0;
    uint64_t measuredTicks_ = 0;
    uint64_t lastStepBytes_ = 0;
    uint64_t lastStepTicks_ = 0;
    // Forward sound steps, and the bytes they cover.
    uint32_t soundSteps_ = 0;
    uint64_t soundBytes_ = 0;
    std::vector<Anchor> anchors_;  // ascending positions, non-decreasing times; 2 or more once started
    uint64_t anchorSpacing_ = kAnchorSpacingTicks;  // doubles each time the kept PCRs are thinned
};

bool StreamClock::Timeline::onPcr(uint64_t position, uint64_t pcr, bool discontinuityIndicator)
{
    if (!last_.seen) {
        firstPosition_ = position;
        last_ = {position, pcr, true};
        return false;
    }
    if (position <= last_.position)
        return false;
    const uint64_t ticks = forward(pcr, last_.pcr);
    bool measured = false;
    if (started()) {
        measured = follow(position, ticks, discontinuityIndicator);
    } else if (!discontinuityIndicator && ticks > 0 &&
               classifyPcrStep(ticks, position - last_.position, false, 0, 0) != PcrStepKind::Jump) {
        start(position, ticks);
        measured = true;
    }
    last_ = {position, pcr, true};
    return measured;
}

void StreamClock::Timeline::start(uint64_t position, uint64_t ticks)
{
    const uint64_t bytes = position - last_.position;
    lastTicks_ = later(0, ticks);
    anchors_.push_back({last_.position, 0});
    anchors_.push_back({position, lastTicks_});
    measuredBytes_ = lastStepBytes_ = soundBytes_ = bytes;
    measuredTicks_ = lastStepTicks_ = ticks;
    soundSteps_ = 1;
}

bool StreamClock::Timeline::follow(uint64_t position, uint64_t ticks, bool discontinuityIndicator)
{
    const uint64_t bytes = position - last_.position;
    uint64_t advance = 0;
    const bool jump =
        classifyPcrStep(ticks, bytes, discontinuityIndicator, measuredTicks_, measuredBytes_) == PcrStepKind::Jump;
    if (jump) {
        // The stream's time runs on at the rate of the last sound step.
        advance = scale(bytes, lastStepTicks_, lastStepBytes_);
    } else {
        advance = ticks;
        if (measuredTicks_ < kRateSpanTicks || ticks <= kIntervalTicks) {
            measuredBytes_ += bytes;
            measuredTicks_ += ticks;
        }
        if (ticks > 0) {
            lastStepBytes_ = bytes;
            lastStepTicks_ = ticks;
            ++soundSteps_;
            soundBytes_ += bytes;
        }
    }
    lastTicks_ = later(lastTicks_, advance);
    keep(position, lastTicks_);
    return !jump && ticks > 0;
}

void StreamClock::Timeline::keep(uint64_t position, int64_t ticks)
{
    if (uint64_t(ticks - anchors_.back().ticks) < anchorSpacing_)
        return;
    if (anchors_.size() >= maxKept_) {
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

bool StreamClock::Timeline::agreesWith(const Timeline& other) const
{
    // Ticks per byte of the two, cross-multiplied.
    const unsigned __int128 mine = (unsigned __int128)measuredTicks_ * other.measuredBytes_;
    const unsigned __int128 theirs = (unsigned __int128)other.measuredTicks_ * measuredBytes_;
    return mine < 2 * theirs && theirs < 2 * mine;
}

// The time of a position between two kept PCRs, from the bytes.
int64_t StreamClock::Timeline::between(const Anchor& from, const Anchor& to, uint64_t position)
{
    if (to.position <= from.position)
        return from.ticks;
    // At most the time of `to`.
    return from.ticks +
           int64_t(scale(position - from.position, uint64_t(to.ticks - from.ticks), to.position - from.position));
}

std::optional<int64_t> StreamClock::Timeline::ticksAt(uint64_t position) const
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

std::optional<uint64_t> StreamClock::Timeline::byteRate() const
{
    if (lastTicks_ <= 0 || lastTicks_ >= kTickLimit)
        return std::nullopt;
    const uint64_t rate = scale(last_.position - anchors_.front().position, kTicksPerSecond, uint64_t(lastTicks_));
    return rate != 0 ? std::optional<uint64_t>(rate) : std::nullopt;
}

StreamClock::StreamClock() = default;
StreamClock::~StreamClock() = default;

void StreamClock::setPcrPidNamed(PcrPidNamed named)
{
    std::lock_guard lock(mutex_);
    named_ = std::move(named);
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
        if (pid == reference_->pid())
            reference_->onPcr(position, pcr, discontinuityIndicator);
        return;
    }
    Timeline* timeline = candidate(pid);
    if (timeline == nullptr)
        return;
    // The candidates are ranked again after a sound step only: a stream of PCRs that are no sound
    // step (jumps, repeats, a clock that does not move) then costs no ranking per PCR. (A step of
    // no time still weighs in the rate a PID is held against; it counts in the ranking from the
    // next sound step on.)
    if (timeline->onPcr(position, pcr, discontinuityIndicator))
        fallbackKnown_ = false;
    // A PCR_PID of 0x1FFF says the program has no PCR: it names no PID.
    if (timeline->soundSteps() >= 2 && pid != kNullPid && named_ && named_(pid) && !outvoted(*timeline)) {
        choose(*timeline);
        return;
    }
    if (timeline->span() >= kChoiceWaitBytes) {
        Timeline* best = fallback();
        if (best != nullptr && best->soundSteps() >= 2)
            choose(*best);
    }
}

StreamClock::Timeline* StreamClock::candidate(uint16_t pid)
{
    if (slots_.empty())
        slots_.assign(kPidCount, -1);
    if (const int16_t slot = slots_[pid]; slot >= 0)
        return candidates_[size_t(slot)].get();
    size_t slot = candidates_.size();
    if (slot >= kMaxCandidates) {
        // The place of a PID with fewer than two sound steps whose last PCR came longest ago.
        for (size_t i = 0; i < candidates_.size(); ++i) {
            const Timeline& other = *candidates_[i];
            if (other.soundSteps() < 2 &&
                (slot == candidates_.size() || other.lastPosition() < candidates_[slot]->lastPosition()))
                slot = i;
        }
        if (slot == candidates_.size())
            return nullptr;
        slots_[candidates_[slot]->pid()] = -1;
        candidates_[slot] = std::make_unique<Timeline>(pid, kMaxCandidatePcrs);
        fallbackKnown_ = false;
    } else {
        candidates_.push_back(std::make_unique<Timeline>(pid, kMaxCandidatePcrs));
    }
    slots_[pid] = int16_t(slot);
    return candidates_[slot].get();
}

bool StreamClock::outvoted(const Timeline& timeline) const
{
    // Each PID weighs as much of the stream as its sound steps timed: a few stray packets weigh
    // next to nothing.
    unsigned __int128 agree = timeline.soundBytes();
    unsigned __int128 disagree = 0;
    size_t disagreeing = 0;
    for (const auto& other : candidates_) {
        if (other.get() == &timeline || !other->started())
            continue;
        if (timeline.agreesWith(*other)) {
            agree += other->soundBytes();
        } else {
            disagree += other->soundBytes();
            ++disagreeing;
        }
    }
    return disagreeing >= 2 && disagree > agree;
}

StreamClock::Timeline* StreamClock::fallback() const
{
    if (fallbackKnown_)
        return fallback_;
    const auto rank = [this](const Timeline& t) {
        return std::make_tuple(!outvoted(t), t.soundSteps(), t.soundBytes(), -int(t.pid()));
    };
    Timeline* best = nullptr;
    decltype(rank(*candidates_.front())) bestRank{};
    for (const auto& candidate : candidates_) {
        if (!candidate->started())
            continue;
        const auto candidateRank = rank(*candidate);
        if (best == nullptr || candidateRank > bestRank) {
            best = candidate.get();
            bestRank = candidateRank;
        }
    }
    fallback_ = best;
    fallbackKnown_ = true;
    return best;
}

void StreamClock::choose(Timeline& timeline)
{
    for (auto& candidate : candidates_) {
        if (candidate.get() == &timeline) {
            reference_ = std::move(candidate);
            break;
        }
    }
    reference_->setMaxKept(kMaxKeptPcrs);
    candidates_.clear();
    candidates_.shrink_to_fit();
    slots_.clear();
    slots_.shrink_to_fit();
    fallback_ = nullptr;
    fallbackKnown_ = false;
}

const StreamClock::Timeline* StreamClock::timing() const
{
    return reference_ ? reference_.get() : fallback();
}

void StreamClock::reset()
{
    std::lock_guard lock(mutex_);
    reference_.reset();
    candidates_.clear();
    slots_.clear();
    fallback_ = nullptr;
    fallbackKnown_ = false;
}

std::optional<uint16_t> StreamClock::referencePid() const
{
    std::lock_guard lock(mutex_);
    const Timeline* timeline = timing();
    return timeline != nullptr ? std::optional<uint16_t>(timeline->pid()) : std::nullopt;
}

std::optional<int64_t> StreamClock::ticksAt(uint64_t position) const
{
    std::lock_guard lock(mutex_);
    const Timeline* timeline = timing();
    return timeline != nullptr ? timeline->ticksAt(position) : std::nullopt;
}

std::optional<uint64_t> StreamClock::ticksBetween(uint64_t from, uint64_t to) const
{
    std::lock_guard lock(mutex_);
    const Timeline* timeline = timing();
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
    const Timeline* timeline = timing();
    return timeline != nullptr ? timeline->byteRate() : std::nullopt;
}

size_t StreamClock::keptPcrCount() const
{
    std::lock_guard lock(mutex_);
    const Timeline* timeline = timing();
    return timeline != nullptr ? timeline->keptCount() : 0;
}

std::optional<uint64_t> StreamClock::settledPosition() const
{
    std::lock_guard lock(mutex_);
    return reference_ ? std::optional<uint64_t>(reference_->settledPosition()) : std::nullopt;
}

}  // namespace orv
