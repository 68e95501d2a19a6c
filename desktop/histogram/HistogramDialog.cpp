#include "desktop/histogram/HistogramDialog.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLinearGradient>
#include <QScatterSeries>
#include <QValueAxis>

namespace orv {

namespace {

QPen dashedGrid()
{
    QPen pen(QColor(0xA0, 0xA0, 0xA0));
    pen.setStyle(Qt::DashLine);
    return pen;
}

// A raised look for the columns: light on the left, dark on the right.
QBrush embossed()
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.0, QColor(0x7F, 0xB2, 0xE5));
    gradient.setColorAt(0.5, QColor(0x41, 0x69, 0xE1));
    gradient.setColorAt(1.0, QColor(0x1F, 0x35, 0x7A));
    return QBrush(gradient);
}

// Room above the tallest column, as a share of its height: the value label drawn on top of the
// column needs about a line of text, a tenth of the plot at the dialog's smallest size.
constexpr double kHeadRoom = 0.15;
// About this many steps between 0 and the top of the vertical axis.
constexpr double kValueSteps = 5;

// The smallest of 1, 2 and 5 times a power of ten that is at least value; counts go in whole
// steps, so never below 1.
double roundStepAtLeast(double value)
{
    if (!(value > 1)) {
        return 1;
    }
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double multiple : {1.0, 2.0, 5.0, 10.0}) {
        if (multiple * power >= value) {
            return multiple * power;
        }
    }
    return 10 * power;
}

} // namespace

HistogramDialog::ValueAxis HistogramDialog::valueAxis(const HistogramExportData& data)
{
    // The engine's top is its largest frequency; a shown column above it still fits.
    double tallest = data.yAxisMax;
    for (const QPointF& point : columnPoints(data)) {
        tallest = std::max(tallest, point.y());
    }
    const double wanted = std::max(tallest, 1.0) * (1 + kHeadRoom);
    ValueAxis axis;
    axis.step = roundStepAtLeast(wanted / kValueSteps);
    axis.top = std::ceil(wanted / axis.step) * axis.step;
    return axis;
}

QString HistogramDialog::chartTitle(const HistogramExportData& data)
{
    const QString digits = QString::number(data.key & 0xFFFFu, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    const QString pid = QStringLiteral("PCR PID 0x") + digits;
    return data.title.isEmpty() ? pid : data.title + QStringLiteral(" - ") + pid;
}

QList<QPointF> HistogramDialog::columnPoints(const HistogramExportData& data)
{
    QList<QPointF> points;
    const double half = data.intervalWidth / 2.0;
    for (int k = 0; k < kMaxColumns; ++k) {
        if (k >= kAlwaysShownColumns && data.numberIntervals <= k) {
            break;
        }
        // The offset is a 32-bit signed product, as the histogram was drawn on its home platform.
        const auto offset = static_cast<int32_t>(static_cast<uint32_t>(k) * data.intervalWidth);
        points.append(QPointF(data.rangeMin + offset + half, data.bins[static_cast<std::size_t>(k)]));
    }
    return points;
}

HistogramDialog::HistogramDialog(const HistogramExportData& data, QWidget* parent)
    : QDialog(parent),
      chart_(new QChart),
      view_(new QChartView(chart_, this)),  // the view owns the chart
      series_(new QScatterSeries),
      axisX_(new QValueAxis),
      axisY_(new QValueAxis)
{
    setWindowTitle(QStringLiteral("Orvane Histogram"));
    setWindowIcon(QApplication::windowIcon());
    setModal(true);
    setSizeGripEnabled(false);
    resize(624, 442);
    setMinimumSize(624, 442);

    view_->setObjectName(QStringLiteral("chartPCRAccuracy"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setGeometry(-1, 1, 626, 442);

    chart_->setObjectName(QStringLiteral("ChartArea1"));
    chart_->setTitle(chartTitle(data));
    chart_->legend()->hide();

    axisX_->setRange(data.rangeMin, data.rangeMax);
    if (data.intervalWidth > 0) {
        axisX_->setTickType(QValueAxis::TicksDynamic);
        axisX_->setTickAnchor(data.rangeMin);
        axisX_->setTickInterval(data.intervalWidth);
    }
    axisX_->setLabelFormat(QStringLiteral("%.0f"));
    axisX_->setGridLinePen(dashedGrid());
    axisX_->setTitleText(data.legendHorizontal);
    chart_->addAxis(axisX_, Qt::AlignBottom);

    const ValueAxis values = valueAxis(data);
    axisY_->setRange(0, values.top);
    axisY_->setTickType(QValueAxis::TicksDynamic);
    axisY_->setTickAnchor(0);
    axisY_->setTickInterval(values.step);
    axisY_->setLabelFormat(QStringLiteral("%.0f"));
    axisY_->setGridLinePen(dashedGrid());
    chart_->addAxis(axisY_, Qt::AlignLeft);

    // One filled area per column, under the labelled points of "Series1".
    const QList<QPointF> points = columnPoints(data);
    for (qsizetype i = 0; i < points.size(); ++i) {
        auto* top = new QLineSeries;
        auto* bottom = new QLineSeries;
        auto* column = new QAreaSeries(top, bottom);
        top->setParent(column);
        bottom->setParent(column);
        column->setBrush(embossed());
        column->setPen(QPen(QColor(0x1F, 0x35, 0x7A), 1));
        chart_->addSeries(column);
        column->attachAxis(axisX_);
        column->attachAxis(axisY_);
        columns_.push_back(column);
    }

    series_->setName(QStringLiteral("Series1"));
    series_->replace(points);
    series_->setMarkerSize(1);
    series_->setColor(Qt::transparent);
    series_->setBorderColor(Qt::transparent);
    QFont labelFont(QStringLiteral("Microsoft Sans Serif"));
    labelFont.setPointSizeF(8.25);
    labelFont.setBold(true);
    series_->setPointLabelsFont(labelFont);
    series_->setPointLabelsFormat(QStringLiteral("@yPoint"));
    series_->setPointLabelsClipping(true);
    series_->setPointLabelsVisible(true);
    chart_->addSeries(series_);
    series_->attachAxis(axisX_);
    series_->attachAxis(axisY_);

    connect(chart_, &QChart::plotAreaChanged, this, [this] { layoutColumns(); });
    layoutColumns();
}

void HistogramDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    view_->setGeometry(-1, 1, width() + 2, height());
}

void HistogramDialog::layoutColumns()
{
    // Columns keep their width in pixels whatever the window size, so their half
    // width in axis units follows the plot area.
    const double plotWidth = chart_->plotArea().width();
    const double span = axisX_->max() - axisX_->min();
    const double half = (plotWidth > 0 && span > 0) ? (kColumnPixelWidth / 2.0) * span / plotWidth : 0.0;
    const QList<QPointF> points = series_->points();
    for (std::size_t i = 0; i < columns_.size() && i < static_cast<std::size_t>(points.size()); ++i) {
        const QPointF& p = points[static_cast<qsizetype>(i)];
        columns_[i]->upperSeries()->replace({QPointF(p.x() - half, p.y()), QPointF(p.x() + half, p.y())});
        columns_[i]->lowerSeries()->replace({QPointF(p.x() - half, 0), QPointF(p.x() + half, 0)});
    }
}

} // namespace orv
