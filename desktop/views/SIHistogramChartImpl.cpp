/*
 * Passes the engine's histogram values one by one to the shared graph interface and decides when
 * the histogram is complete. The values carry no key; it follows with the commit in
 * setBinFrequency, so charts over the same graph have to be filled one after another. The interval
 * count has to arrive before the bins, because it tells which bin is the last.
 */
#include "desktop/views/SIHistogramChartImpl.h"

#include <new>

#include "desktop/adapters/GraphViewInterface.h"

namespace orv {

std::unique_ptr<SIHistogramChartImpl> newSIHistogramChart(const char* title, uint32_t uniqueKey,
                                                          GraphViewInterface& graph)
{
    if (title == nullptr) {
        return nullptr;
    }
    // The title reaches the store through setChartTitle, which starts the histogram.
    return std::unique_ptr<SIHistogramChartImpl>(new (std::nothrow) SIHistogramChartImpl(uniqueKey, graph));
}

SIHistogramChartImpl::SIHistogramChartImpl(uint32_t uniqueKey, GraphViewInterface& graph)
    : key_(uniqueKey), graph_(graph)
{
}

void SIHistogramChartImpl::clear() {}

void SIHistogramChartImpl::setChartTitle(const char* title)
{
    if (title != nullptr) {
        graph_.setChartTitle(title);
    }
}

void SIHistogramChartImpl::setLegendHorizontal(const char* text)
{
    if (text != nullptr) {
        graph_.setLegendHorizontal(text);
    }
}

void SIHistogramChartImpl::setLegendMin(double value)
{
    graph_.setLegendMin(value);
}

void SIHistogramChartImpl::setLegendMax(double value)
{
    graph_.setLegendMax(value);
}

void SIHistogramChartImpl::setNumberIntervals(int32_t count)
{
    graph_.setNumberIntervals(count);
    // Kept for the last-bin test in setBinFrequency: with 20 intervals, bin 19 commits. At the
    // initial 0 no bin does, since bin + 1 is at least 1.
    numberIntervals_ = count;
}

void SIHistogramChartImpl::setIntervalWidth(uint32_t width)
{
    graph_.setIntervalWidth(width);
}

void SIHistogramChartImpl::setRangeMin(double value)
{
    graph_.setRangeMin(value);
}

void SIHistogramChartImpl::setRangeMax(double value)
{
    graph_.setRangeMax(value);
}

void SIHistogramChartImpl::setYAxisMax(uint32_t value)
{
    graph_.setYAxisMax(value);
}

void SIHistogramChartImpl::setBinFrequency(int32_t bin, uint32_t frequency)
{
    // Sent before the test below, so that the commit comes after the last bin's own frequency.
    graph_.setBinFrequency(bin, frequency);
    // The last bin completes the histogram: store it under the chart's key.
    if (bin >= 0 && static_cast<int64_t>(bin) + 1 == numberIntervals_) {
        graph_.setUniqueKey(key_);
    }
}

void SIHistogramChartImpl::save() {}

} // namespace orv
