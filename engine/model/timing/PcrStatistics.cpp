#include "engine/model/timing/PcrStatistics.h"

#include <cmath>

namespace orv {

namespace {

uint32_t roundHalfAway(double value)
{
    // Intervals are never negative; a negative bound is taken as 0.
    return value <= 0 ? 0u : static_cast<uint32_t>(std::round(value));
}

} // namespace

uint32_t PcrHistogram::getMin() const
{
    return roundHalfAway(min_);
}

uint32_t PcrHistogram::getMax() const
{
    return roundHalfAway(max_);
}

uint32_t PcrHistogram::getBin(int index) const
{
    return index >= 0 && index < kBinCount ? bins_[static_cast<size_t>(index)] : 0;
}

int PcrHistogramBuilder::configure(double minimum, double maximum, double mode)
{
    (void)mode;  // the bins do not depend on it
    *this = PcrHistogramBuilder{};
    minimum_ = minimum;
    maximum_ = maximum;
    if (maximum < minimum)
        return -1;
    lower_ = roundHalfAway(minimum > 0 ? minimum / 2 : 2 * minimum);
    upper_ = roundHalfAway(maximum > 0 ? 2 * maximum : maximum / 2);
    width_ = (upper_ - lower_) / 10;
    if (lower_ < 5)
        lower_ = 0;
    ready_ = true;
    return 0;
}

int PcrHistogramBuilder::add(uint32_t value, uint32_t count)
{
    if (!ready_ || width_ == 0 || value < lower_)
        return -1;
    const uint64_t bin = (uint64_t(value) - lower_) / width_;
    if (bin >= uint64_t(PcrHistogram::kBinCount))
        return -1;
    counts_[static_cast<size_t>(bin)] += count;
    return 0;
}

std::unique_ptr<PcrHistogram> PcrHistogramBuilder::build() const
{
    auto histogram = std::make_unique<PcrHistogram>();
    histogram->min_ = minimum_;
    histogram->max_ = maximum_;
    histogram->lower_ = lower_;
    histogram->upper_ = upper_;
    histogram->binWidth_ = width_;
    if (width_ > 0) {
        histogram->bins_ = counts_;
        for (uint32_t count : counts_)
            if (count > histogram->maxCount_)
                histogram->maxCount_ = count;
    }
    return histogram;
}

void PcrStatistics::add(uint32_t intervalMs)
{
    if (intervalMs <= kMaxInterval)
        ++counts_[intervalMs];
}

uint64_t PcrStatistics::total() const
{
    uint64_t n = 0;
    for (uint32_t count : counts_)
        n += count;
    return n;
}

uint32_t PcrStatistics::getMode() const
{
    uint32_t mode = 0;
    uint32_t best = 0;
    for (uint32_t v = 0; v <= kMaxInterval; ++v)
        if (counts_[v] > best) {
            best = counts_[v];
            mode = v;
        }
    return mode;
}

uint32_t PcrStatistics::getMin() const
{
    for (uint32_t v = 0; v <= kMaxInterval; ++v)
        if (counts_[v] > 0)
            return v;
    return 0;
}

uint32_t PcrStatistics::getMax() const
{
    for (uint32_t v = kMaxInterval + 1; v-- > 0;)
        if (counts_[v] > 0)
            return v;
    return 0;
}

uint8_t PcrStatistics::percentNear(uint32_t centre, uint32_t tolerance) const
{
    const uint64_t n = total();
    if (n == 0)
        return 0;
    const uint64_t low = centre < tolerance ? 0 : centre - tolerance;
    const uint64_t high = uint64_t(centre) + tolerance;
    uint64_t near = 0;
    for (uint32_t v = 0; v <= kMaxInterval; ++v)
        if (v >= low && v <= high)
            near += counts_[v];
    return static_cast<uint8_t>(100 * near / n);
}

double PcrStatistics::mean() const
{
    const uint64_t n = total();
    if (n == 0)
        return 0;
    uint64_t s1 = 0;
    for (uint32_t v = 0; v <= kMaxInterval; ++v)
        s1 += uint64_t(counts_[v]) * v;
    return double(s1) / double(n);
}

double PcrStatistics::getStandardDeviation() const
{
    uint64_t n = 0, s1 = 0, s2 = 0;
    for (uint32_t v = 0; v <= kMaxInterval; ++v) {
        n += counts_[v];
        s1 += uint64_t(counts_[v]) * v;
        s2 += uint64_t(counts_[v]) * v * v;
    }
    if (n < 2)
        return 0;
    const double variance = (double(s2) - double(s1) * double(s1) / double(n)) / double(n - 1);
    return variance > 0 ? std::sqrt(variance) : 0.0;
}

uint8_t PcrStatistics::percentWithinDeviation() const
{
    const uint64_t n = total();
    if (n == 0)
        return 0;
    const double m = mean();
    const double deviation = getStandardDeviation();
    const double low = m - deviation > 0 ? m - deviation : 0.0;
    const double high = m + deviation;
    uint64_t within = 0;
    for (uint32_t v = 0; v <= kMaxInterval; ++v)
        if (double(v) >= low && double(v) <= high)
            within += counts_[v];
    return static_cast<uint8_t>(100 * within / n);
}

std::unique_ptr<PcrHistogram> PcrStatistics::makeHistogram() const
{
    PcrHistogramBuilder builder;
    builder.configure(getMin(), getMax(), getMode());
    for (uint32_t v = 0; v <= kMaxInterval; ++v)
        if (counts_[v] > 0)
            builder.add(v, counts_[v]);
    return builder.build();
}

} // namespace orv
