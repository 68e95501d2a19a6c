#pragma once

// Draws one interval histogram into the histogram view ("PCRHIST") through the chart interface, in
// the order the view relies on: title first, the number of intervals before any bin, the last bin
// completing the histogram.

#include <cstdint>
#include <vector>

#include "orvane/Views.h"

namespace orv {

// The figures of one histogram, as its maker measured them (milliseconds for PCR intervals).
struct HistogramFigures {
    uint32_t legendMin = 0;
    uint32_t legendMax = 0;
    uint32_t largestFrequency = 0;
    uint32_t rangeMin = 0;
    uint32_t rangeMax = 0;
    uint32_t intervalWidth = 0;
    int32_t intervalCount = 0;
    // Frequency of interval i; an interval beyond the vector has frequency 0.
    std::vector<uint32_t> frequencies;
};

class HistogramRenderer {
public:
    // The view is borrowed and may be null (nothing is drawn then).
    explicit HistogramRenderer(SIHistogramView* view) : view_(view) {}

    // Makes one chart keyed by `key` and fills it; false when there is no view or no chart.
    bool renderHistogram(const char* title, const char* legend, uint32_t key, const HistogramFigures& figures) const;

private:
    SIHistogramView* view_;
};

}  // namespace orv
