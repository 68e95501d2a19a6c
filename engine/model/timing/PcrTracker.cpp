#include "engine/model/timing/PcrTracker.h"

#include <limits>

#include "engine/model/timing/PcrDumpWriter.h"

namespace orv {

void RateAverager::add(uint32_t sample)
{
    samples_[static_cast<size_t>(next_)] = sample;
    next_ = (next_ + 1) % kWindow;
    if (kept_ < kWindow)
        ++kept_;
}

uint32_t RateAverager::average() const
{
    if (kept_ == 0)
        return 0;
    uint64_t average = samples_[0];
    for (int k = 1; k < kept_; ++k)
        average = (uint64_t(k) * average + samples_[static_cast<size_t>(k)]) / uint64_t(k + 1);
    return static_cast<uint32_t>(average);
}

void PcrTracker::reset()
{
    lastPosition_ = 0;
    lastPcr_ = 0;
    averageBytes_ = 0;
    pcrCount_ = 0;
    intervalErrors_ = 0;
    repetitionErrors_ = 0;
    spanBytes_ = 0;
    spanTicks_ = 0;
    statistics_.reset();
    rates_.reset();
}

uint32_t PcrTracker::getAverageBytes() const
{
    return averageBytes_ > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                               : static_cast<uint32_t>(averageBytes_);
}

bool PcrTracker::isSpacing(uint32_t ticks, uint64_t bytes) const
{
    if (ticks >= (uint32_t(1) << 31))
        return false;  // the clock went back
    if (spanTicks_ < kRateSpanTicks || spanBytes_ == 0)
        return ticks / 45 <= kLongestSpacingMs;
    // The ticks the bytes took at the PID's measured rate (spanBytes_ over spanTicks_).
    const unsigned __int128 expected = (unsigned __int128)bytes * spanTicks_ / spanBytes_;
    return (unsigned __int128)ticks <= 2 * expected && 2 * (unsigned __int128)ticks >= expected;
}

void PcrTracker::onPcr(uint64_t bytePosition, const uint8_t* packet)
{
    // program_clock_reference_base (33 bits) in bytes 6 to 10, reserved 6 bits, extension 9 bits.
    const uint32_t baseHigh = (uint32_t(packet[6]) << 24) | (uint32_t(packet[7]) << 16) |
                              (uint32_t(packet[8]) << 8) | packet[9];
    const uint8_t baseLowBit = packet[10] >> 7;
    const uint16_t extension = uint16_t(((packet[10] & 1u) << 8) | packet[11]);

    if (pcrCount_ == 0) {
        lastPosition_ = bytePosition;
        lastPcr_ = baseHigh;
        pcrCount_ = 1;
        return;
    }
    const uint64_t bytes = bytePosition > lastPosition_ ? bytePosition - lastPosition_ : 0;
    // The base runs on modulo 2^33 (2^32 in 45 kHz ticks): the forward distance survives a wrap.
    const uint32_t ticks = baseHigh - lastPcr_;
    const uint32_t intervalMs = ticks < 45 ? 1 : ticks / 45;
    const bool discontinuityIndicator = (packet[5] & 0x80) != 0;
    bool spacing = true;
    if (intervalMs > kMaxIntervalMs) {
        if (!discontinuityIndicator)
            ++intervalErrors_;
        // A signalled discontinuity says nothing of the spacing.
        spacing = !discontinuityIndicator && isSpacing(ticks, bytes);
    } else {
        // bytes x 45000 / ticks: bytes per second; no overflow below 2^48 bytes apart.
        uint64_t rate = 0;
        if (ticks != 0)
            rate = bytes < (uint64_t(1) << 48) ? bytes * 45000 / ticks : std::numeric_limits<uint64_t>::max();
        rates_.add(rate > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                               : static_cast<uint32_t>(rate));
        const uint64_t before = pcrCount_;  // PCRs before this one (at least 1)
        if (averageBytes_ <= std::numeric_limits<uint32_t>::max() && bytes <= std::numeric_limits<uint32_t>::max())
            averageBytes_ = (averageBytes_ * (before - 1) + bytes) / before;  // fits in 64 bits
        else
            averageBytes_ = static_cast<uint64_t>(((unsigned __int128)averageBytes_ * (before - 1) + bytes) / before);
        spanBytes_ += bytes;
        spanTicks_ += ticks;
    }
    if (spacing) {
        statistics_.add(intervalMs);
        if (intervalMs > kMaxRepetitionMs && !discontinuityIndicator)
            ++repetitionErrors_;
    }
    if (dumps_ != nullptr)
        dumps_->write(pid_, bytePosition, baseHigh, baseLowBit, extension);
    if (pcrCount_ < std::numeric_limits<uint32_t>::max())
        ++pcrCount_;
    lastPosition_ = bytePosition;
    lastPcr_ = baseHigh;
}

} // namespace orv
