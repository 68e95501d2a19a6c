/*
 * Copies figures already measured by the caller into a new chart of the borrowed view, scale and
 * interval count first, then bin by bin, and saves it; no state is kept between calls.
 */
#include "engine/reports/lists/HistogramRenderer.h"

namespace orv {

bool HistogramRenderer::renderHistogram(const char* title, const char* legend, uint32_t key,
                                        const HistogramFigures& figures) const
{
    if (view_ == nullptr)
        return false;
    SIHistogramChart* chart = view_->createHistogramChart(title != nullptr ? title : "", key);
    if (chart == nullptr)
        return false;
    chart->setChartTitle(title != nullptr ? title : "");
    chart->setLegendHorizontal(legend != nullptr ? legend : "");
    chart->setLegendMin(static_cast<double>(figures.legendMin));
    chart->setLegendMax(static_cast<double>(figures.legendMax));
    chart->setNumberIntervals(figures.intervalCount);
    chart->setRangeMin(static_cast<double>(figures.rangeMin));
    chart->setRangeMax(static_cast<double>(figures.rangeMax));
    chart->setIntervalWidth(figures.intervalWidth);
    chart->setYAxisMax(figures.largestFrequency);
    for (int32_t bin = 0; bin < figures.intervalCount; ++bin) {
        const auto index = static_cast<std::size_t>(bin);
        // With intervalCount 5 and three frequencies, bins 3 and 4 are written as 0; frequencies
        // past intervalCount are not drawn.
        chart->setBinFrequency(bin, index < figures.frequencies.size() ? figures.frequencies[index] : 0);
    }
    // Reached even when intervalCount is 0 or negative and the loop wrote no bin.
    chart->save();
    return true;
}

}  // namespace orv
