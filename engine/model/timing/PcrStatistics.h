#pragma once

// What the PCR tracker of one PID measures of its PCR intervals: how many intervals of each
// length (whole milliseconds), their mode, spread and standard deviation, and the interval
// histogram drawn for the PCR list. The intervals of a sound PID (at most 100 ms) are counted in
// one fixed array indexed by the interval, so nothing is allocated on the packet path for them;
// the rarer longer ones (a PID that sends its PCRs too seldom) are kept as value-count pairs, at
// most kMaxLongValues distinct values. Every walk visits the values in ascending order.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orv {

// A finished interval histogram: ten intervals (bins) of equal width from the lower to the upper
// bound, in milliseconds. Handed to its caller, who owns it.
class PcrHistogram {
public:
    static constexpr int kBinCount = 10;

    // The smallest and largest interval measured (ms), rounded to the nearest integer.
    uint32_t getMin() const;
    uint32_t getMax() const;
    uint32_t getMaxCount() const { return maxCount_; }
    uint32_t getLower() const { return lower_; }
    uint32_t getUpper() const { return upper_; }
    uint32_t getBinWidth() const { return binWidth_; }
    // Always 10, also when the width is 0 and no bin was made (every count is then 0).
    int getBinCount() const { return kBinCount; }
    // 0 outside 0 to 9.
    uint32_t getBin(int index) const;

private:
    friend class PcrHistogramBuilder;
    double min_ = 0;
    double max_ = 0;
    uint32_t lower_ = 0;
    uint32_t upper_ = 0;
    uint32_t maxCount_ = 0;
    uint32_t binWidth_ = 0;
    std::array<uint32_t, kBinCount> bins_{};
};

// Lays the ten bins over [minimum / 2, maximum x 2] and counts values into them.
class PcrHistogramBuilder {
public:
    // -1 when maximum < minimum (no bins); else 0. The bounds are rounded half away from zero; a
    // lower bound below 5 becomes 0 once the width has been worked out from the rounded one.
    int configure(double minimum, double maximum, double mode);
    // The first bin that holds the value gets the count: 0, or -1 when no bin holds it.
    int add(uint32_t value, uint32_t count);
    std::unique_ptr<PcrHistogram> build() const;

private:
    double minimum_ = 0;
    double maximum_ = 0;
    uint32_t lower_ = 0;
    uint32_t upper_ = 0;
    uint32_t width_ = 0;
    bool ready_ = false;
    std::array<uint32_t, PcrHistogram::kBinCount> counts_{};
};

// Counts of the PCR intervals of one PID, in milliseconds.
class PcrStatistics {
public:
    // The longest interval of the fixed array.
    static constexpr uint32_t kMaxInterval = 100;
    // Distinct values over kMaxInterval kept one by one; a further new value is counted with the
    // nearest kept one (the longest moves up to a longer one), so the memory of a PID stays bounded
    // whatever its clock does, and the range stays exact.
    static constexpr size_t kMaxLongValues = 256;

    void reset()
    {
        counts_.fill(0);
        long_.clear();
    }
    void add(uint32_t intervalMs);

    // The most frequent interval; of equal counts the shortest. 0 without intervals.
    uint32_t getMode() const;
    uint32_t getMin() const;
    uint32_t getMax() const;
    // Percent (rounded down) of the intervals within centre +- tolerance; 0 without intervals.
    uint8_t percentNear(uint32_t centre, uint32_t tolerance) const;
    // Sample standard deviation (ms). 0 for fewer than two intervals, and where rounding would
    // make the variance negative: it is never NaN.
    double getStandardDeviation() const;
    // Percent (rounded down) of the intervals within one standard deviation of the mean.
    uint8_t percentWithinDeviation() const;
    // The histogram of the intervals over [min / 2, max x 2].
    std::unique_ptr<PcrHistogram> makeHistogram() const;

    uint64_t total() const;

private:
    // Calls visit(value, count) for every value counted, ascending.
    template <class Visit>
    void forEach(Visit visit) const;
    double mean() const;

    std::array<uint32_t, kMaxInterval + 1> counts_{};
    std::vector<std::pair<uint32_t, uint32_t>> long_;  // (value over kMaxInterval, count), ascending
};

} // namespace orv
