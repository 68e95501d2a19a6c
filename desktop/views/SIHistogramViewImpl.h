#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "orvane/Views.h"

namespace orv {

class GraphViewInterface;
class SIHistogramChartImpl;

// Makes the histogram charts the engine fills. The engine never frees a chart, so
// the view keeps every chart it made until it is destroyed itself.
class SIHistogramViewImpl final : public SIHistogramView {
public:
    explicit SIHistogramViewImpl(GraphViewInterface& graph);
    ~SIHistogramViewImpl() override;

    // A new chart keyed by uniqueKey; null for a null title.
    SIHistogramChart* createHistogramChart(const char* chartTitle, uint32_t uniqueKey) override;
    // Does nothing; 0.
    int32_t release() override;

private:
    GraphViewInterface& graph_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SIHistogramChartImpl>> charts_;  // guarded by mutex_
};

std::unique_ptr<SIHistogramViewImpl> newSIHistogramView(GraphViewInterface& graph);

} // namespace orv
