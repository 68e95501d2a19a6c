/*
 * Creates the charts over one graph interface and hands them to the engine as borrowed pointers,
 * keeping ownership in a list guarded by a mutex.
 */
#include "desktop/views/SIHistogramViewImpl.h"

#include <new>

#include "desktop/views/SIHistogramChartImpl.h"

namespace orv {

std::unique_ptr<SIHistogramViewImpl> newSIHistogramView(GraphViewInterface& graph)
{
    return std::unique_ptr<SIHistogramViewImpl>(new (std::nothrow) SIHistogramViewImpl(graph));
}

SIHistogramViewImpl::SIHistogramViewImpl(GraphViewInterface& graph) : graph_(graph) {}

SIHistogramViewImpl::~SIHistogramViewImpl() = default;

SIHistogramChart* SIHistogramViewImpl::createHistogramChart(const char* chartTitle, uint32_t uniqueKey)
{
    auto chart = newSIHistogramChart(chartTitle, uniqueKey, graph_);
    if (!chart) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    charts_.push_back(std::move(chart));
    // Points at the chart itself, not into the vector, so it stays valid when later charts make
    // the vector grow.
    return charts_.back().get();
}

int32_t SIHistogramViewImpl::release()
{
    return 0;
}

} // namespace orv
