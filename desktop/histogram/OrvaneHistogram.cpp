/*
 * Gathers a histogram field by field in one working copy and stores finished copies for lookup by
 * key. The title has to come first, because setting it clears the working copy, and the key last,
 * because setting it stores the copy. One mutex guards both the working copy and the store, but
 * each call takes it separately, so the calls for two histograms must not be mixed.
 */
#include "desktop/histogram/OrvaneHistogram.h"

#include <algorithm>

#include "desktop/text/EngineText.h"

namespace orv {

void OrvaneHistogram::setChartTitle(const QString& title)
{
    std::lock_guard lock(mutex_);
    // Drops everything left from the histogram before; any field set ahead of the title is lost
    // here.
    localCopy_ = histogram_t{};
    localCopy_.title = title;
}

void OrvaneHistogram::setLegendHorizontal(const QString& text)
{
    std::lock_guard lock(mutex_);
    localCopy_.legendHorizontal = text;
}

void OrvaneHistogram::setLegendMin(double value)
{
    std::lock_guard lock(mutex_);
    localCopy_.legendMin = value;
}

void OrvaneHistogram::setLegendMax(double value)
{
    std::lock_guard lock(mutex_);
    localCopy_.legendMax = value;
}

void OrvaneHistogram::setNumberIntervals(int32_t count)
{
    std::lock_guard lock(mutex_);
    localCopy_.numberIntervals = count;
}

void OrvaneHistogram::setIntervalWidth(uint32_t width)
{
    std::lock_guard lock(mutex_);
    localCopy_.intervalWidth = width;
}

void OrvaneHistogram::setRangeMin(double value)
{
    std::lock_guard lock(mutex_);
    localCopy_.rangeMin = value;
}

void OrvaneHistogram::setRangeMax(double value)
{
    std::lock_guard lock(mutex_);
    localCopy_.rangeMax = value;
}

void OrvaneHistogram::setYAxisMax(uint32_t value)
{
    std::lock_guard lock(mutex_);
    localCopy_.yAxisMax = value;
}

void OrvaneHistogram::setBinFrequency(int32_t bin, uint32_t frequency)
{
    // An interval outside the array is ignored, and the working copy stays as it was.
    if (bin < 0 || bin >= kHistogramBins) {
        return;
    }
    std::lock_guard lock(mutex_);
    localCopy_.bins[static_cast<std::size_t>(bin)] = frequency;
}

void OrvaneHistogram::setUniqueKey(uint32_t key)
{
    std::lock_guard lock(mutex_);
    localCopy_.key = key;
    // Stores a copy, so later setters don't alter it. An earlier entry with the same key stays in
    // the store.
    theData_.push_back(localCopy_);
}

void OrvaneHistogram::clearAll()
{
    std::lock_guard lock(mutex_);
    // The working copy is left alone: a histogram being filled can still be stored afterwards.
    theData_.clear();
}

bool OrvaneHistogram::getHistogramInstance(uint32_t key, HistogramExportData& out) const
{
    std::lock_guard lock(mutex_);
    // Searches from the newest entry back: with keys 5, 7, 5 stored, asking for 5 gives the third.
    const auto last = std::find_if(theData_.rbegin(), theData_.rend(),
                                   [key](const histogram_t& h) { return h.key == key; });
    if (last == theData_.rend()) {
        return false;
    }
    const histogram_t& h = *last;
    // Reached only when the key was found, so a failed lookup leaves the caller's data unchanged.
    out = HistogramExportData{};
    out.key = h.key;
    out.title = leftCharacters(h.title, kHistogramExportTextMax);
    out.legendHorizontal = leftCharacters(h.legendHorizontal, kHistogramExportTextMax);
    out.legendMin = h.legendMin;
    out.legendMax = h.legendMax;
    out.numberIntervals = h.numberIntervals;
    out.intervalWidth = h.intervalWidth;
    out.rangeMin = h.rangeMin;
    out.rangeMax = h.rangeMax;
    out.yAxisMax = h.yAxisMax;
    // The interval count is stored unchecked, so the clamp keeps the copy inside the array: a
    // negative count copies nothing, and a count of 3 copies bins 0 to 2. The count handed out
    // above is not clamped.
    const int copied = std::clamp(h.numberIntervals, 0, kHistogramBins);
    std::copy_n(h.bins.begin(), copied, out.bins.begin());
    return true;
}

std::size_t OrvaneHistogram::size() const
{
    std::lock_guard lock(mutex_);
    return theData_.size();
}

} // namespace orv
