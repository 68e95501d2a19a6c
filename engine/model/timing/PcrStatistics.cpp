/*
 * Counts PCR intervals by length and derives their mode, range, spread and histogram from the
 * counts. add puts an interval into the array or the sorted list of long values, and the figures
 * are worked out afresh on each call, most of them through forEach. For a histogram the builder is
 * configured with the range first, then given each value with its count, and build copies the
 * result out.
 */
#include "engine/model/timing/PcrStatistics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

// Lays out the bins and drops whatever was counted before, so it must come before add. For 8 to 40
// ms the bounds are 4 and 80 and the width 76 / 10 = 7; the lower bound then becomes 0 and the
// bins cover 0 to 69. As the width is rounded down, the last bin can end below upper_.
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
    // Rules out a division by zero and, for a value below the lower bound, an unsigned wrap in the
    // subtraction. With a lower bound of 10 and a width of 7, the value 40 falls into bin 30 / 7 =
    // 4.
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
    // Intervals that are all 1 ms give bounds of 1 and 2 and so a width of 0: the bins stay 0,
    // while the minimum and maximum are still reported.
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
    if (intervalMs <= kMaxInterval) {
        ++counts_[intervalMs];
        return;
    }
    // The first kept value not below the new one: either its own entry or the place where
    // inserting it keeps the list sorted.
    const auto at = std::lower_bound(long_.begin(), long_.end(), intervalMs,
                                     [](const std::pair<uint32_t, uint32_t>& entry, uint32_t v) {
                                         return entry.first < v;
                                     });
    if (at != long_.end() && at->first == intervalMs) {
        ++at->second;
        return;
    }
    if (long_.size() < kMaxLongValues) {
        long_.insert(at, {intervalMs, 1});
        return;
    }
    // Full: the nearest kept value takes the count; beyond the longest, the longest moves up.
    if (at == long_.end()) {
        // The counts move along with the value: a longest entry of 900 ms counted 3 times becomes
        // 1000 ms counted 4 times. getMax reads this last entry.
        long_.back().first = intervalMs;
        ++long_.back().second;
    } else if (at == long_.begin() || at->first - intervalMs <= intervalMs - std::prev(at)->first) {
        // A tie goes to the longer value: between 200 and 300, 250 counts as 300 and 240 as 200.
        // The test for the first entry comes before std::prev, as that entry has no predecessor.
        ++at->second;
    } else {
        ++std::prev(at)->second;
    }
}

// The array comes first and the sorted long values after it, which makes the whole walk ascending;
// getMode depends on that order.
template <class Visit>
void PcrStatistics::forEach(Visit visit) const
{
    for (uint32_t v = 0; v <= kMaxInterval; ++v)
        if (counts_[v] != 0)
            visit(v, counts_[v]);
    for (const auto& [value, count] : long_)
        visit(value, count);
}

uint64_t PcrStatistics::total() const
{
    uint64_t n = 0;
    forEach([&n](uint32_t, uint32_t count) { n += count; });
    return n;
}

uint32_t PcrStatistics::getMode() const
{
    uint32_t mode = 0;
    uint32_t best = 0;
    forEach([&](uint32_t v, uint32_t count) {
        // Strictly greater, so the first of equal counts stays: 20 ms and 40 ms seen five times
        // each give 20.
        if (count > best) {
            best = count;
            mode = v;
        }
    });
    return mode;
}

uint32_t PcrStatistics::getMin() const
{
    // Every value in the array is shorter than any in long_, so the list matters only when the
    // array is empty. getMax looks in the reverse order for the same reason.
    for (uint32_t v = 0; v <= kMaxInterval; ++v)
        if (counts_[v] > 0)
            return v;
    return long_.empty() ? 0 : long_.front().first;
}

uint32_t PcrStatistics::getMax() const
{
    if (!long_.empty())
        return long_.back().first;
    // The test is made before the decrement, so the body sees 100 down to 0 and the unsigned
    // counter ends the loop correctly.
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
    // Held at 0, as a centre of 0 less a tolerance of 1 would wrap to a huge number. The upper end
    // is added in 64 bits for a like reason.
    const uint64_t low = centre < tolerance ? 0 : centre - tolerance;
    const uint64_t high = uint64_t(centre) + tolerance;
    uint64_t near = 0;
    forEach([&](uint32_t v, uint32_t count) {
        if (v >= low && v <= high)
            near += count;
    });
    return static_cast<uint8_t>(100 * near / n);
}

double PcrStatistics::mean() const
{
    uint64_t n = 0;
    unsigned __int128 s1 = 0;
    forEach([&](uint32_t v, uint32_t count) {
        n += count;
        s1 += (unsigned __int128)count * v;
    });
    return n == 0 ? 0 : double(s1) / double(n);
}

double PcrStatistics::getStandardDeviation() const
{
    // Exact sums: an interval of a few seconds, squared and counted often, is past 64 bits.
    uint64_t n = 0;
    unsigned __int128 s1 = 0, s2 = 0;
    forEach([&](uint32_t v, uint32_t count) {
        n += count;
        s1 += (unsigned __int128)count * v;
        s2 += (unsigned __int128)count * v * v;
    });
    if (n < 2)
        return 0;
    // For intervals of 20 and 40 ms the sums are 60 and 2000: (2000 - 3600 / 2) / 1 = 200, a
    // deviation of about 14.1 ms.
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
    // A single interval has a deviation of 0, so both ends equal the mean and the result is 100
    // percent.
    const double low = m - deviation > 0 ? m - deviation : 0.0;
    const double high = m + deviation;
    uint64_t within = 0;
    forEach([&](uint32_t v, uint32_t count) {
        if (double(v) >= low && double(v) <= high)
            within += count;
    });
    return static_cast<uint8_t>(100 * within / n);
}

std::unique_ptr<PcrHistogram> PcrStatistics::makeHistogram() const
{
    PcrHistogramBuilder builder;
    // configure clears the counts, so it has to precede the walk. The result of add is not used: a
    // value that no bin holds is missing from the bins but still shows in the minimum and maximum.
    builder.configure(getMin(), getMax(), getMode());
    forEach([&builder](uint32_t v, uint32_t count) { builder.add(v, count); });
    return builder.build();
}

} // namespace orv
