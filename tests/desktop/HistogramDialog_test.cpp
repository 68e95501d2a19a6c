// The histogram dialog: where the columns stand and how the axes are set.

#include <QtTest>

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QChartView>
#include <QScatterSeries>
#include <QValueAxis>

#include "desktop/histogram/HistogramDialog.h"

using namespace orv;

namespace {

// Fills every bin, also those past the number of intervals, with its own value: bin 0 holds 10,
// bin 1 holds 20, and so on. A column drawn from the wrong bin therefore shows up as a wrong
// height. The key is not set here; tests that depend on it set it themselves.
HistogramExportData histogram(int32_t intervals, uint32_t width, double rangeMin, double rangeMax)
{
    HistogramExportData data;
    data.title = QStringLiteral("PCR intervals of program 1");
    data.legendHorizontal = QStringLiteral("Interval (ms)");
    data.numberIntervals = intervals;
    data.intervalWidth = width;
    data.rangeMin = rangeMin;
    data.rangeMax = rangeMax;
    data.yAxisMax = 400;
    for (int k = 0; k < kHistogramBins; ++k) {
        data.bins[k] = uint32_t(k + 1) * 10;
    }
    return data;
}

} // namespace

// Each test builds its own dialog or point list from made-up data and reads the chart back through
// the dialog's accessors, without showing a window.
class HistogramDialogTest : public QObject {
    Q_OBJECT

private slots:
    // A column stands in the middle of its interval: x = rangeMin + (k + 0.5) * width. For width 7
    // from 100, column 0 is at 103.5 and column 4 at 100 + 4.5 * 7 = 131.5.
    void columnPositions_data()
    {
        QTest::addColumn<int>("intervals");
        QTest::addColumn<uint>("width");
        QTest::addColumn<double>("rangeMin");
        QTest::addColumn<QList<double>>("xs");
        QTest::newRow("10 intervals of 10")
            << 10 << 10u << 0.0 << QList<double>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95};
        QTest::newRow("width 5") << 6 << 5u << 0.0 << QList<double>{2.5, 7.5, 12.5, 17.5, 22.5, 27.5};
        QTest::newRow("odd width from 100") << 5 << 7u << 100.0 << QList<double>{103.5, 110.5, 117.5, 124.5, 131.5};
        // Fewer than five intervals are filled up to five columns, which go on at the same
        // spacing: 35 and 45 lie past the third interval.
        QTest::newRow("3 intervals show five columns") << 3 << 10u << 0.0 << QList<double>{5, 15, 25, 35, 45};
        // The upper limit is twenty columns, with centres from 5 to 195. The test's range ends at
        // 100, so this row also shows that points beyond rangeMax are kept.
        QList<double> twenty;
        for (int k = 0; k < 20; ++k) {
            twenty << 5 + 10 * k;
        }
        QTest::newRow("25 intervals show twenty") << 25 << 10u << 0.0 << twenty;
    }

    void columnPositions()
    {
        QFETCH(int, intervals);
        QFETCH(uint, width);
        QFETCH(double, rangeMin);
        QFETCH(QList<double>, xs);
        const HistogramExportData data = histogram(intervals, width, rangeMin, rangeMin + 100);
        HistogramDialog dialog(data);
        const QList<QPointF> points = dialog.series()->points();
        QCOMPARE(points.size(), xs.size());
        for (qsizetype k = 0; k < points.size(); ++k) {
            QCOMPARE(points[k].x(), xs[k]);
            QCOMPARE(points[k].y(), double(data.bins[k]));
        }
        // The static function gives the same points as the dialog, which lets the next test check
        // columns without building one.
        QCOMPARE(points, HistogramDialog::columnPoints(data));
    }

    void threeIntervalsLeaveTwoEmptyColumns()
    {
        HistogramExportData data = histogram(3, 10, 0, 100);
        // The helper fills all bins, so the two past the third interval are cleared by hand to
        // match a real export.
        data.bins[3] = 0;  // as exported: only the bins of the intervals are set
        data.bins[4] = 0;
        const QList<QPointF> points = HistogramDialog::columnPoints(data);
        QCOMPARE(points.size(), 5);
        QCOMPARE(points[3].y(), 0.0);
        QCOMPARE(points[4].y(), 0.0);
    }

    void axesAndLabels()
    {
        const HistogramExportData data = histogram(10, 10, 0, 100);
        HistogramDialog dialog(data);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Orvane Histogram"));
        QCOMPARE(dialog.chartView()->objectName(), QStringLiteral("chartPCRAccuracy"));
        // The helper leaves the key alone, and the PID part of the title then reads 0x0000.
        QCOMPARE(dialog.chart()->title(), data.title + QStringLiteral(" - PCR PID 0x0000"));
        QCOMPARE(dialog.series()->name(), QStringLiteral("Series1"));
        QVERIFY(dialog.series()->pointLabelsVisible());
        // Qt Charts replaces @yPoint with the point's y value, so each label shows its bin's
        // count.
        QCOMPARE(dialog.series()->pointLabelsFormat(), QStringLiteral("@yPoint"));
        // With clipping on, a label is cut off at the edge of the plot area. This is why the
        // vertical axis has to leave room above the tallest column, which a later test measures.
        QVERIFY(dialog.series()->pointLabelsClipping());
        QCOMPARE(dialog.series()->pointLabelsFont().bold(), true);

        QValueAxis* x = dialog.axisX();
        QCOMPARE(x->min(), 0.0);
        QCOMPARE(x->max(), 100.0);
        // The tick interval and anchor checked below take effect only with dynamic ticks; with
        // fixed ticks Qt spreads a set number of them evenly.
        QCOMPARE(x->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(x->tickInterval(), 10.0);
        QCOMPARE(x->tickAnchor(), 0.0);
        QCOMPARE(x->titleText(), data.legendHorizontal);
        QCOMPARE(x->gridLinePen().style(), Qt::DashLine);
        QValueAxis* y = dialog.axisY();
        QCOMPARE(y->min(), 0.0);
        // Above the engine's top of 400, in round steps from 0.
        QCOMPARE(y->max(), 500.0);
        QCOMPARE(y->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(y->tickAnchor(), 0.0);
        QCOMPARE(y->tickInterval(), 100.0);
        QCOMPARE(y->gridLinePen().style(), Qt::DashLine);
        // A series is scaled by the axes attached to it; adding an axis to the chart alone would
        // not tie the columns to it.
        QVERIFY(dialog.series()->attachedAxes().contains(x));
        QVERIFY(dialog.series()->attachedAxes().contains(y));

        // Labels every interval width, counted from the start of the range.
        HistogramDialog shifted(histogram(4, 25, 30, 130));
        // Ticks fall at 30, 55, 80, 105 and 130. Anchored at 0 they would fall at 50, 75 and 100,
        // away from the interval borders.
        QCOMPARE(shifted.axisX()->tickAnchor(), 30.0);
        QCOMPARE(shifted.axisX()->tickInterval(), 25.0);
        QCOMPARE(shifted.axisX()->min(), 30.0);
    }

    // The top of the vertical axis stands above the tallest column, by at least the room its
    // value label needs, and the axis counts in steps of 1, 2 or 5 times a power of ten.
    void valueAxisLeavesRoomAboveTheTallestColumn_data()
    {
        QTest::addColumn<uint>("yAxisMax");  // the engine's top: its largest frequency
        QTest::addColumn<uint>("tallest");   // the tallest column shown
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("top");
        // The next multiple of 50 above 141 is 150, which leaves just 9 units for the label, so
        // the top goes on to 200.
        QTest::newRow("141 (once 35/71/106/141)") << 141u << 141u << 50.0 << 200.0;
        QTest::newRow("400") << 400u << 400u << 100.0 << 500.0;
        // The column ends exactly on a step line, so the top has to lie at least one step higher.
        QTest::newRow("100") << 100u << 100u << 50.0 << 150.0;
        // In steps of 2 the next line is 8, a single unit above the column; 10 is expected
        // instead.
        QTest::newRow("7") << 7u << 7u << 2.0 << 10.0;
        QTest::newRow("1") << 1u << 1u << 1.0 << 2.0;
        // With no counts the axis still needs a height above zero, and gets the same one as for a
        // count of 1.
        QTest::newRow("nothing counted") << 0u << 0u << 1.0 << 2.0;
        // The column shown decides, not the engine's figure: an axis made for 10 would cut off a
        // column of 90.
        QTest::newRow("a column above the engine's top") << 10u << 90u << 50.0 << 150.0;
        QTest::newRow("large counts") << 12345u << 12345u << 5000.0 << 15000.0;
    }

    void valueAxisLeavesRoomAboveTheTallestColumn()
    {
        QFETCH(uint, yAxisMax);
        QFETCH(uint, tallest);
        QFETCH(double, step);
        QFETCH(double, top);
        HistogramExportData data = histogram(10, 10, 0, 100);
        data.yAxisMax = yAxisMax;
        // Clears the helper's values, so that bin 3 is the only column with a height. Its centre
        // is (3 + 0.5) * 10 = 35, the x mapped to pixels below.
        data.bins.fill(0);
        data.bins[3] = tallest;
        HistogramDialog dialog(data);
        QCOMPARE(dialog.axisY()->tickInterval(), step);
        QCOMPARE(dialog.axisY()->max(), top);
        QVERIFY(top > tallest);

        // In pixels: the tallest column's label fits between the column and the plot's top.
        dialog.chart()->resize(624, 442);
        // Lets pending layout work finish, so the positions read next belong to the new size.
        QCoreApplication::processEvents();
        const QPointF column = dialog.chart()->mapToPosition(QPointF(35, tallest), dialog.series());
        // Pixel y grows downwards, so the column's top minus the plot's top is the free space
        // above the column.
        const double room = column.y() - dialog.chart()->plotArea().top();
        const double label = QFontMetricsF(dialog.series()->pointLabelsFont()).height();
        QVERIFY2(room >= label, qPrintable(QStringLiteral("%1 pixels for a label of %2").arg(room).arg(label)));
    }

    // A program with two PCR PIDs has two histograms under the same engine title: the dialog
    // names the PID of each (program 3403 of the Rai multiplex).
    void titleNamesThePcrPid()
    {
        HistogramExportData data = histogram(10, 10, 0, 100);
        data.title = QStringLiteral("PCR Interval Histogram Program 3403");
        QStringList titles;
        for (const uint32_t pid : {0x0202u, 0x02B9u}) {
            // The program number sits in the upper 16 bits and the PCR PID in the lower 16: 3403
            // is 0x0D4B, so the first key is 0x0D4B0202. Only the lower half differs between the
            // two dialogs.
            data.key = (3403u << 16) | pid;
            titles << HistogramDialog(data).chart()->title();
        }
        QCOMPARE(titles, (QStringList{"PCR Interval Histogram Program 3403 - PCR PID 0x0202",
                                      "PCR Interval Histogram Program 3403 - PCR PID 0x02B9"}));
    }

    void columnsStandOnTheirPoints()
    {
        HistogramDialog dialog(histogram(10, 10, 0, 100));
        // Lay the chart out at the dialog's size without painting it.
        dialog.chart()->resize(624, 442);
        QCoreApplication::processEvents();
        QVERIFY(dialog.chart()->plotArea().width() > 0);
        const QList<QPointF> points = dialog.series()->points();
        QList<QAreaSeries*> columns;
        // The chart also holds series that are not columns, so the area series are picked out.
        // They are compared by index below, which relies on the chart listing them in the order of
        // the points.
        for (QAbstractSeries* s : dialog.chart()->series()) {
            if (auto* area = qobject_cast<QAreaSeries*>(s)) {
                columns << area;
            }
        }
        QCOMPARE(columns.size(), points.size());
        for (qsizetype k = 0; k < columns.size(); ++k) {
            const QList<QPointF> top = columns[k]->upperSeries()->points();
            const QList<QPointF> bottom = columns[k]->lowerSeries()->points();
            QCOMPARE(top.size(), 2);
            // The upper edge runs from the column's left side to its right, so the mean of the two
            // x values is its centre.
            QCOMPARE((top[0].x() + top[1].x()) / 2, points[k].x());
            QCOMPARE(top[0].y(), points[k].y());
            QCOMPARE(bottom[0].y(), 0.0);
            // Columns are 48 pixels wide whatever the window size.
            const double pixels = dialog.chart()->mapToPosition(top[1], columns[k]).x() -
                                  dialog.chart()->mapToPosition(top[0], columns[k]).x();
            // The width is fixed in pixels but drawn in axis units: on a plot 600 pixels wide with
            // a range of 100, 48 pixels are 8 units. Half a pixel is allowed for rounding in that
            // conversion.
            QVERIFY2(qAbs(pixels - HistogramDialog::kColumnPixelWidth) < 0.5, qPrintable(QString::number(pixels)));
        }
    }
};

// Supplies the application object that widgets need before the first dialog is made.
QTEST_MAIN(HistogramDialogTest)
#include "HistogramDialog_test.moc"
