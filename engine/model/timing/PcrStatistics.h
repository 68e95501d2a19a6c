#pragma once

// What the PCR tracker of one PID measures of its PCR intervals: how many intervals of each
// length (whole milliseconds), their mode, spread and standard deviation, and the interval
// histogram drawn for the PCR list. Only intervals of at most 100 ms are ever counted (a longer
// one is a discontinuity), so the counts are one fixed array indexed by the interval: nothing is
// allocated on the packet path, and every walk visits the values in ascending order.

#include <array>
#include <cstdint>
#include <memory>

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

// Counts of PCR intervals (1 to 100 ms) of one PID.
class PcrStatistics {
public:
    static constexpr uint32_t kMaxInterval = 100;

    void reset() { counts_.fill(0); }
    // Values above 100 are not counted (the tracker never passes one).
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
    double mean() const;

    std::array<uint32_t, kMaxInterval + 1> counts_{};
};

} // namespace orv
