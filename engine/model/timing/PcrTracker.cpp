#include "engine/model/timing/PcrTracker.h"

#include <limits>

#include "engine/core/demux/TsPacketView.h"
#include "engine/model/timing/PcrDumpWriter.h"

namespace orv {

void PcrTracker::reset()
{
    lastPosition_ = 0;
    lastPcr_ = 0;
    averageBytes_ = 0;
    pcrCount_ = 0;
    intervalErrors_ = 0;
    repetitionErrors_ = 0;
    clockSteps_ = PcrTimeline(pid_, kKeptPcrs);
    span_ = {};
    statistics_.reset();
    held_.clear();
}

uint32_t PcrTracker::getAverageBytes() const
{
    return averageBytes_ > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                               : static_cast<uint32_t>(averageBytes_);
}

PcrTracker::Step PcrTracker::classify(uint64_t ticks, uint64_t bytes, bool discontinuityIndicator) const
{
    // A signalled discontinuity starts a new time base, however soon it comes: the step to it says
    // nothing of the spacing, nor of the rate.
    if (discontinuityIndicator)
        return Step::Signalled;
    if (ticks <= kMaxIntervalTicks)
        return Step::Measured;
    return classifyPcrStep(ticks, bytes, false, span_) == PcrStepKind::Spacing ? Step::Late : Step::Jump;
}

void PcrTracker::count(const Interval& interval)
{
    statistics_.add(interval.ms);
    if (interval.ticks > kMaxRepetitionTicks)
        ++repetitionErrors_;
    if (interval.step != Step::Measured)
        return;
    const uint64_t before = interval.pcrsBefore;
    if (averageBytes_ <= std::numeric_limits<uint32_t>::max() && interval.bytes <= std::numeric_limits<uint32_t>::max())
        averageBytes_ = (averageBytes_ * (before - 1) + interval.bytes) / before;  // fits in 64 bits
    else
        averageBytes_ =
            static_cast<uint64_t>(((unsigned __int128)averageBytes_ * (before - 1) + interval.bytes) / before);
    span_.add(interval.ticks, interval.bytes);
}

void PcrTracker::onPcr(uint64_t bytePosition, const uint8_t* packet)
{
    // The fields as the adaptation field holds them, for the dump: bits 32-1 of the base, bit 0,
    // the extension.
    const uint32_t baseHigh = (uint32_t(packet[6]) << 24) | (uint32_t(packet[7]) << 16) |
                              (uint32_t(packet[8]) << 8) | packet[9];
    const uint8_t baseLowBit = packet[10] >> 7;
    const uint16_t extension = uint16_t(((packet[10] & 1u) << 8) | packet[11]);
    const uint64_t pcr = packetPcrClock(packet) % kClockModulo;
    const bool discontinuityIndicator = (packet[5] & 0x80) != 0;
    clockSteps_.onPcr(bytePosition, pcr, discontinuityIndicator);
    // This PCR shows whether those before it that the time line held pending were strays: when
    // it is no longer pending, they either went on the line or were left out.
    const bool afterStray = pcrCount_ != 0 && clockSteps_.lastStrayPosition() == lastPosition_;
    const bool pending = clockSteps_.heldPosition() == bytePosition;
    if (!held_.empty() && !pending) {
        if (!afterStray)
            for (const Interval& interval : held_)
                count(interval);
        held_.clear();
    }

    if (pcrCount_ == 0) {
        lastPosition_ = bytePosition;
        lastPcr_ = pcr;
        pcrCount_ = 1;
        return;
    }
    const uint64_t bytes = bytePosition > lastPosition_ ? bytePosition - lastPosition_ : 0;
    // The forward distance survives a wrap of the clock.
    const uint64_t ticks = (pcr + kClockModulo - lastPcr_) % kClockModulo;
    const uint32_t intervalMs = ticks < kTicksPerMs ? 1 : static_cast<uint32_t>(ticks / kTicksPerMs);
    const Step step = classify(ticks, bytes, discontinuityIndicator);
    if (step == Step::Late || step == Step::Jump)
        ++intervalErrors_;
    // A step from a stray value far off the bytes (80 ms over 20 ms of them after a value 60 ms
    // behind) is none of the PID's spacing.
    const bool fromStray = afterStray && step == Step::Measured &&
                           classifyPcrStep(ticks, bytes, false, clockSteps_.measured()) == PcrStepKind::OffTheBytes;
    if ((step == Step::Measured || step == Step::Late) && !fromStray) {
        const Interval interval{step, intervalMs, ticks, bytes, pcrCount_};
        if (pending) {
            if (held_.size() == PcrTimeline::kMaxRuns * PcrTimeline::kMaxRun)
                held_.erase(held_.begin());
            held_.push_back(interval);
        } else {
            count(interval);
        }
    }
    if (dumps_ != nullptr)
        dumps_->write(pid_, bytePosition, baseHigh, baseLowBit, extension);
    if (pcrCount_ < std::numeric_limits<uint32_t>::max())
        ++pcrCount_;
    lastPosition_ = bytePosition;
    lastPcr_ = pcr;
}

} // namespace orv
