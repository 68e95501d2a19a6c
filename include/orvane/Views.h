#pragma once

#include <cstdint>

#include "orvane/Export.h"
#include "orvane/TreeDoc.h"

namespace orv {

// The result views that the engine's caller implements and the engine writes
// into. The operations are called by position; their order is part of the
// contract. Texts are NUL-terminated UTF-8 and are only read during the call.
// The views belong to the caller and must live as long as the engine; the
// engine never deletes them.

// Makes tree documents: the engine opens one per input through createDocument
// and frees it through TreeDoc::release.
class ORVANE_API SITreeView {
public:
    // A new document for the named stream, or null.
    virtual TreeDoc* createDocument(const char* name) = 0;
    // Does not free the view; 0.
    virtual int32_t release() = 0;

protected:
    SITreeView() = default;
    virtual ~SITreeView() = default;
    SITreeView(const SITreeView&) = default;
    SITreeView& operator=(const SITreeView&) = default;
};

// One row of a result list. An item given to SIListView::add belongs to the view.
class ORVANE_API SIListViewItem {
public:
    // Appends the next cell.
    virtual void add(const char* text) = 0;
    // Appends the next cell as UTF-8 text; numBytes counts the terminating NUL.
    virtual void addUtf8(const char* data, uint32_t numBytes) = 0;
    // Priority 1 marks the row as an error row.
    virtual void set_priority(uint8_t priority) = 0;
    // Icon 14 marks a scrambled component.
    virtual void set_icon(int32_t icon) = 0;
    // Links the row to the histogram made with the same key (the PCR list's: orvane/PcrRowKey.h).
    virtual void setUniqueKey(uint32_t key) = 0;
    // Never called by the engine.
    virtual void item_release() = 0;

protected:
    SIListViewItem() = default;
    virtual ~SIListViewItem() = default;
    SIListViewItem(const SIListViewItem&) = default;
    SIListViewItem& operator=(const SIListViewItem&) = default;
};

// One result list.
class ORVANE_API SIListView {
public:
    // Once per column, in column order, when the list's report is made.
    virtual int32_t addColumn(const char* columnName) = 0;
    // Removes every row and keeps the columns.
    virtual void clear() = 0;
    // A new empty row, or null; the engine passes an empty name.
    virtual SIListViewItem* newItem(const char* name) = 0;
    // Appends the finished row; the view owns the item from then on.
    virtual int32_t add(SIListViewItem* item) = 0;
    // Never called by the engine.
    virtual int32_t addTo(SIListViewItem* item, int32_t index) = 0;
    // The list is complete (end of the scan).
    virtual void save() = 0;

protected:
    SIListView() = default;
    virtual ~SIListView() = default;
    SIListView(const SIListView&) = default;
    SIListView& operator=(const SIListView&) = default;
};

// One histogram. The title comes first, the number of intervals before any bin,
// and the bin numberIntervals - 1 is the last value of the histogram. The engine
// never calls clear and never frees a chart.
class ORVANE_API SIHistogramChart {
public:
    virtual void clear() = 0;
    virtual void setChartTitle(const char* title) = 0;
    virtual void setLegendHorizontal(const char* text) = 0;
    virtual void setLegendMin(double value) = 0;
    virtual void setLegendMax(double value) = 0;
    virtual void setNumberIntervals(int32_t count) = 0;
    virtual void setIntervalWidth(uint32_t width) = 0;
    virtual void setRangeMin(double value) = 0;
    virtual void setRangeMax(double value) = 0;
    virtual void setYAxisMax(uint32_t value) = 0;
    virtual void setBinFrequency(int32_t bin, uint32_t frequency) = 0;
    virtual void save() = 0;

protected:
    SIHistogramChart() = default;
    virtual ~SIHistogramChart() = default;
    SIHistogramChart(const SIHistogramChart&) = default;
    SIHistogramChart& operator=(const SIHistogramChart&) = default;
};

// Makes histograms.
class ORVANE_API SIHistogramView {
public:
    // A new chart keyed by uniqueKey, or null.
    virtual SIHistogramChart* createHistogramChart(const char* chartTitle, uint32_t uniqueKey) = 0;
    // Never called by the engine; 0.
    virtual int32_t release() = 0;

protected:
    SIHistogramView() = default;
    virtual ~SIHistogramView() = default;
    SIHistogramView(const SIHistogramView&) = default;
    SIHistogramView& operator=(const SIHistogramView&) = default;
};

// Hands the engine its views by name; asked only while the engine is created.
class ORVANE_API SIViewManager {
public:
    // The tree view ("SITABLES").
    virtual SITreeView* getTreeView(const char* viewName) = 0;
    // The list view of that name, or null.
    virtual SIListView* getListView(const char* viewName) = 0;
    // The histogram view ("PCRHIST"), or null.
    virtual SIHistogramView* getHistogramView(const char* viewName) = 0;

protected:
    SIViewManager() = default;
    virtual ~SIViewManager() = default;
    SIViewManager(const SIViewManager&) = default;
    SIViewManager& operator=(const SIViewManager&) = default;
};

} // namespace orv
