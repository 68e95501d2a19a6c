#pragma once

#include <cstdint>
#include <memory>

#include "orvane/Views.h"

namespace orv {

class GraphViewInterface;

// One histogram as the engine fills it: each value goes on to the histogram store,
// and the bin that completes the number of intervals commits the histogram under
// the chart's key.
class SIHistogramChartImpl final : public SIHistogramChart {
public:
    SIHistogramChartImpl(uint32_t uniqueKey, GraphViewInterface& graph);
    ~SIHistogramChartImpl() override = default;

    void clear() override;
    void setChartTitle(const char* title) override;
    void setLegendHorizontal(const char* text) override;
    void setLegendMin(double value) override;
    void setLegendMax(double value) override;
    void setNumberIntervals(int32_t count) override;
    void setIntervalWidth(uint32_t width) override;
    void setRangeMin(double value) override;
    void setRangeMax(double value) override;
    void setYAxisMax(uint32_t value) override;
    void setBinFrequency(int32_t bin, uint32_t frequency) override;
    void save() override;

    uint32_t uniqueKey() const { return key_; }

private:
    uint32_t key_;
    int32_t numberIntervals_ = 0;
    GraphViewInterface& graph_;
};

std::unique_ptr<SIHistogramChartImpl> newSIHistogramChart(const char* title, uint32_t uniqueKey,
                                                          GraphViewInterface& graph);

} // namespace orv
