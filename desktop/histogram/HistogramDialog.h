#pragma once

#include <vector>

#include <QDialog>
#include <QList>
#include <QPointF>

#include "desktop/histogram/OrvaneHistogram.h"

QT_BEGIN_NAMESPACE
class QAreaSeries;
class QChart;
class QChartView;
class QScatterSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace orv {

// The histogram window: one column chart of a stored histogram. Columns stand at
// rangeMin + k * intervalWidth + intervalWidth / 2 with the frequency of interval
// k as height and label; at most 20 columns, and always the first five.
class HistogramDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxColumns = 20;
    static constexpr int kAlwaysShownColumns = 5;
    static constexpr int kColumnPixelWidth = 48;

    explicit HistogramDialog(const HistogramExportData& data, QWidget* parent = nullptr);

    // The column positions (x) and heights (y) of a histogram, in column order.
    static QList<QPointF> columnPoints(const HistogramExportData& data);

    // The vertical axis: a round step (1, 2 or 5 times a power of ten) and a top that is a
    // multiple of it, with room above the tallest column for its value label.
    struct ValueAxis {
        double step = 1;
        double top = 1;
    };
    static ValueAxis valueAxis(const HistogramExportData& data);

    // The chart's title: the histogram's own, then the PCR PID its key carries, so that the
    // histograms of a program with several PCR PIDs tell which is which.
    static QString chartTitle(const HistogramExportData& data);

    QChartView* chartView() const { return view_; }
    QChart* chart() const { return chart_; }
    // "Series1": one point per column, carrying its value label.
    QScatterSeries* series() const { return series_; }
    QValueAxis* axisX() const { return axisX_; }
    QValueAxis* axisY() const { return axisY_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutColumns();

    QChart* chart_;
    QChartView* view_;
    QScatterSeries* series_;
    QValueAxis* axisX_;
    QValueAxis* axisY_;
    std::vector<QAreaSeries*> columns_;
};

} // namespace orv
