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
    spanBytes_ = 0;
    spanTicks_ = 0;
    statistics_.reset();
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
    return classifyPcrStep(ticks, bytes, false, spanTicks_, spanBytes_) == PcrStepKind::Spacing ? Step::Late
                                                                                                : Step::Jump;
}

void PcrTracker::measure(uint64_t ticks, uint64_t bytes)
{
    const uint64_t before = pcrCount_;  // PCRs before this one (at least 1)
    if (averageBytes_ <= std::numeric_limits<uint32_t>::max() && bytes <= std::numeric_limits<uint32_t>::max())
        averageBytes_ = (averageBytes_ * (before - 1) + bytes) / before;  // fits in 64 bits
    else
        averageBytes_ = static_cast<uint64_t>(((unsigned __int128)averageBytes_ * (before - 1) + bytes) / before);
    spanBytes_ += bytes;
    spanTicks_ += ticks;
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
    if (step == Step::Measured)
        measure(ticks, bytes);
    if (step == Step::Measured || step == Step::Late) {
        statistics_.add(intervalMs);
        if (ticks > kMaxRepetitionTicks && !discontinuityIndicator)
            ++repetitionErrors_;
    }
    if (dumps_ != nullptr)
        dumps_->write(pid_, bytePosition, baseHigh, baseLowBit, extension);
    if (pcrCount_ < std::numeric_limits<uint32_t>::max())
        ++pcrCount_;
    lastPosition_ = bytePosition;
    lastPcr_ = pcr;
}

} // namespace orv
