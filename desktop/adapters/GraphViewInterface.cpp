/*
 * Relays the values of a histogram chart to the store, one setter per value. A setter first asks
 * the dispatcher whether shutdown has begun, then writes the value to the debug trace and calls
 * the store's setter of the same name. The store is called directly, on the caller's own thread:
 * the dispatcher is asked about shutdown here and carries no call.
 */
#include "desktop/adapters/GraphViewInterface.h"

#include <QLoggingCategory>

#include "desktop/controls/UiDispatcher.h"
#include "desktop/histogram/OrvaneHistogram.h"
#include "desktop/text/EngineText.h"

namespace orv {

namespace {

// Info is the lowest level enabled by default, so the debug lines stay off until a logging rule
// such as orvane.histogram.debug=true turns them on.
Q_LOGGING_CATEGORY(lcHistogram, "orvane.histogram", QtInfoMsg)

template <typename Value>
void trace(const char* operation, const Value& value)
{
    qCDebug(lcHistogram).noquote().nospace() << operation << ": " << value << "\n";
}

} // namespace

GraphViewInterface::GraphViewInterface(OrvaneHistogram& store, const UiDispatcher& dispatcher)
    : store_(store), dispatcher_(dispatcher)
{
}

bool GraphViewInterface::closed() const
{
    return dispatcher_.shuttingDown();
}

void GraphViewInterface::setUniqueKey(uint32_t key)
{
    if (closed()) return;
    trace("setUniqueKey", key);
    store_.setUniqueKey(key);
}

void GraphViewInterface::setChartTitle(const char* title)
{
    if (closed()) return;
    // Converted once, so that the trace and the store get the same text.
    const QString text = fromEngineText(title);
    trace("setChartTitle", text);
    store_.setChartTitle(text);
}

void GraphViewInterface::setLegendHorizontal(const char* legend)
{
    if (closed()) return;
    const QString text = fromEngineText(legend);
    trace("setLegendHorizontal", text);
    store_.setLegendHorizontal(text);
}

void GraphViewInterface::setLegendMin(double value)
{
    if (closed()) return;
    trace("setLegendMin", value);
    store_.setLegendMin(value);
}

void GraphViewInterface::setLegendMax(double value)
{
    if (closed()) return;
    trace("setLegendMax", value);
    store_.setLegendMax(value);
}

void GraphViewInterface::setNumberIntervals(int32_t count)
{
    if (closed()) return;
    trace("setNumberIntervals", count);
    store_.setNumberIntervals(count);
}

void GraphViewInterface::setIntervalWidth(uint32_t width)
{
    if (closed()) return;
    trace("setIntervalWidth", width);
    store_.setIntervalWidth(width);
}

void GraphViewInterface::setRangeMin(double value)
{
    if (closed()) return;
    trace("setRangeMin", value);
    store_.setRangeMin(value);
}

void GraphViewInterface::setRangeMax(double value)
{
    if (closed()) return;
    trace("setRangeMax", value);
    store_.setRangeMax(value);
}

void GraphViewInterface::setYAxisMax(uint32_t value)
{
    if (closed()) return;
    trace("setYAxisMax", value);
    store_.setYAxisMax(value);
}

void GraphViewInterface::setBinFrequency(int32_t bin, uint32_t frequency)
{
    if (closed()) return;
    // Written out here because trace takes a single value; bin 3 with frequency 12 gives
    // "setBinFrequency: 3 12".
    qCDebug(lcHistogram).noquote().nospace() << "setBinFrequency: " << bin << " " << frequency << "\n";
    store_.setBinFrequency(bin, frequency);
}

} // namespace orv
