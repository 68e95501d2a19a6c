#pragma once

#include <cstdint>

namespace orv {

class OrvaneHistogram;
class UiDispatcher;

// The graph adapter: passes each value of a histogram chart on to the histogram
// store, with one line per call on the debug trace (logging category
// "orvane.histogram", debug level). Does nothing once shutdown has begun. Texts
// from the engine are UTF-8.
class GraphViewInterface {
public:
    GraphViewInterface(OrvaneHistogram& store, const UiDispatcher& dispatcher);

    void setUniqueKey(uint32_t key);
    void setChartTitle(const char* title);
    void setLegendHorizontal(const char* text);
    void setLegendMin(double value);
    void setLegendMax(double value);
    void setNumberIntervals(int32_t count);
    void setIntervalWidth(uint32_t width);
    void setRangeMin(double value);
    void setRangeMax(double value);
    void setYAxisMax(uint32_t value);
    void setBinFrequency(int32_t bin, uint32_t frequency);

private:
    bool closed() const;

    OrvaneHistogram& store_;
    const UiDispatcher& dispatcher_;
};

} // namespace orv
