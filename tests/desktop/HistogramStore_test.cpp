// The PCR histogram store, filled through the histogram view as the engine does.

#include <QtTest>

#include "ViewsFixture.h"

using namespace orv;
using orv::test::ViewsFixture;

namespace {

// The engine's order: title, the other values, the number of intervals, then the
// bins listed (which need not be all of them).
SIHistogramChart* startChart(ViewsFixture& f, const char* title, uint32_t key, int32_t intervals)
{
    // Sends no bins: tests do that themselves, because the bin numbered intervals - 1 is the one
    // that commits the histogram to the store.
    SIHistogramChart* chart = f.manager->getHistogramView("PCRHIST")->createHistogramChart(title, key);
    chart->setChartTitle(title);
    chart->setLegendHorizontal("PCR interval (ms)");
    chart->setLegendMin(1);
    chart->setLegendMax(99);
    // Has to come before the bins, since it settles which of them is the last.
    chart->setNumberIntervals(intervals);
    chart->setRangeMin(0);
    chart->setRangeMax(100);
    chart->setIntervalWidth(10);
    chart->setYAxisMax(500);
    return chart;
}

} // namespace

// Every test makes its own fixture and so starts with an empty store.
class HistogramStoreTest : public QObject {
    Q_OBJECT

private slots:
    // With 10 intervals the last bin is 9: after bins 0 to 8 the store is still empty and the key
    // is not found.
    void commitAtTheLastBin()
    {
        ViewsFixture f;
        SIHistogramChart* chart = startChart(f, "Program 1", 0x00010100, 10);
        for (int bin = 0; bin < 9; ++bin) {
            chart->setBinFrequency(bin, uint32_t(bin * 10));
        }
        QCOMPARE(f.store.size(), std::size_t(0));
        HistogramExportData out;
        QVERIFY(!f.store.getHistogramInstance(0x00010100, out));
        chart->setBinFrequency(9, 90);
        // Adds no second copy: the size stays at 1, so the last bin alone did the commit.
        chart->save();
        QCOMPARE(f.store.size(), std::size_t(1));

        QVERIFY(f.store.getHistogramInstance(0x00010100, out));
        QCOMPARE(out.key, 0x00010100u);  // the dialog names the PCR PID from it
        QCOMPARE(out.title, QStringLiteral("Program 1"));
        QCOMPARE(out.legendHorizontal, QStringLiteral("PCR interval (ms)"));
        QCOMPARE(out.legendMin, 1.0);
        QCOMPARE(out.legendMax, 99.0);
        QCOMPARE(out.numberIntervals, 10);
        QCOMPARE(out.intervalWidth, 10u);
        QCOMPARE(out.rangeMin, 0.0);
        QCOMPARE(out.rangeMax, 100.0);
        QCOMPARE(out.yAxisMax, 500u);
        for (int bin = 0; bin < 10; ++bin) {
            QCOMPARE(out.bins[bin], uint32_t(bin * 10));
        }
        // The first bin past the ten intervals was never sent and reads 0.
        QCOMPARE(out.bins[10], 0u);
    }

    void laterBinsAndASecondCommit()
    {
        ViewsFixture f;
        SIHistogramChart* chart = startChart(f, "Program 2", 7, 3);
        chart->setBinFrequency(0, 1);
        chart->setBinFrequency(1, 2);
        // Bin 2 is the last of three, so the histogram is stored here with 1, 2 and 3.
        chart->setBinFrequency(2, 3);
        // A bin after the commit changes only the histogram being filled.
        chart->setBinFrequency(1, 77);
        HistogramExportData out;
        QVERIFY(f.store.getHistogramInstance(7, out));
        QCOMPARE(out.bins[1], 2u);
        // Sending the last bin again stores a second copy, which wins.
        chart->setBinFrequency(2, 4);
        // A commit appends and does not replace, so both copies are counted, while a lookup by key
        // finds the newest.
        QCOMPARE(f.store.size(), std::size_t(2));
        QVERIFY(f.store.getHistogramInstance(7, out));
        // The 77 sent after the first commit was kept in the chart and reaches the store with this
        // second one.
        QCOMPARE(out.bins[1], 77u);
        QCOMPARE(out.bins[2], 4u);

        // A later histogram under the same key wins as well.
        SIHistogramChart* again = startChart(f, "Program 2 again", 7, 1);
        // With one interval bin 0 is also the last, so a single call commits.
        again->setBinFrequency(0, 9);
        QVERIFY(f.store.getHistogramInstance(7, out));
        QCOMPARE(out.title, QStringLiteral("Program 2 again"));
        QCOMPARE(out.bins[0], 9u);
        // A new chart starts with empty bins; the 77 of the earlier one under this key is not
        // carried over.
        QCOMPARE(out.bins[1], 0u);
    }

    void clearAllForgetsEverything()
    {
        ViewsFixture f;
        SIHistogramChart* chart = startChart(f, "P", 1, 1);
        chart->setBinFrequency(0, 5);
        HistogramExportData out;
        QVERIFY(f.store.getHistogramInstance(1, out));
        f.store.clearAll();
        QCOMPARE(f.store.size(), std::size_t(0));
        // A marker, to show that a failed lookup leaves the caller's data as it was.
        out.title = QStringLiteral("untouched");
        QVERIFY(!f.store.getHistogramInstance(1, out));
        QCOMPARE(out.title, QStringLiteral("untouched"));
    }

    void exportLimits()
    {
        ViewsFixture f;
        // Longer than the 99 characters kept of a title; the legend below is cut at the same
        // length.
        const std::string longTitle(150, 't');
        SIHistogramChart* chart = startChart(f, longTitle.c_str(), 3, 25);
        chart->setLegendHorizontal(std::string(120, 'h').c_str());
        chart->setBinFrequency(-1, 1000);  // ignored
        // Valid bins run from 0 to 20, so this is the first index past the end, as -1 is the first
        // before the start.
        chart->setBinFrequency(21, 1000);  // ignored
        // There are more intervals than the 21 bins can hold. Bins 21 to 24 have no place, yet the
        // histogram must be in the store once the loop is done, with its interval count still 25.
        for (int bin = 0; bin < 25; ++bin) {
            chart->setBinFrequency(bin, uint32_t(bin + 1));
        }
        HistogramExportData out;
        QVERIFY(f.store.getHistogramInstance(3, out));
        QCOMPARE(out.title, QString(99, 't'));
        QCOMPARE(out.legendHorizontal, QString(99, 'h'));
        QCOMPARE(out.numberIntervals, 25);
        QCOMPARE(int(out.bins.size()), 21);
        for (int bin = 0; bin < 21; ++bin) {
            QCOMPARE(out.bins[bin], uint32_t(bin + 1));
        }

        // Only the bins of the intervals are exported; a stray bin beyond them stays 0.
        SIHistogramChart* small = startChart(f, "small", 4, 3);
        // Index 4 is a valid bin but not the last of three intervals, so it commits nothing; the
        // loop below does so at bin 2.
        small->setBinFrequency(4, 44);
        for (int bin = 0; bin < 3; ++bin) {
            small->setBinFrequency(bin, 1);
        }
        QVERIFY(f.store.getHistogramInstance(4, out));
        QCOMPARE(out.bins[2], 1u);
        QCOMPARE(out.bins[4], 0u);
    }

    void unknownKeyAndNullTitle()
    {
        ViewsFixture f;
        HistogramExportData out;
        QVERIFY(!f.store.getHistogramInstance(12345, out));
        QCOMPARE(f.manager->getHistogramView("PCRHIST")->createHistogramChart(nullptr, 1), nullptr);
        // Without a number of intervals no bin commits.
        SIHistogramChart* chart = f.manager->getHistogramView("PCRHIST")->createHistogramChart("t", 9);
        chart->setChartTitle("t");
        chart->setBinFrequency(0, 1);
        // If the count of intervals stands at 0, the last bin works out as 0 - 1 = -1, so that
        // index is tried as well.
        chart->setBinFrequency(-1, 1);
        QCOMPARE(f.store.size(), std::size_t(0));
    }

    void keyWithTheTopBitFromTheRowName()
    {
        ViewsFixture f;
        // The key is 0x9C400100, or 2621440256, which is above the largest signed 32-bit value.
        // The unsigned suffix matters: shifting a plain int 40000 by 16 would overflow.
        const uint32_t key = (40000u << 16) | 0x0100;  // program_number 40000, PCR PID 0x100
        SIHistogramChart* chart = startChart(f, "Program 40000", key, 1);
        chart->setBinFrequency(0, 12);
        // The PCR list names the row by the key in signed decimal.
        SIListView* pcr = f.view("PCR");
        pcr->addColumn("PID");
        SIListViewItem* item = pcr->newItem("");
        item->add("0x0100");
        // The key becomes the row's name, which is how a selected row leads back to its histogram.
        item->setUniqueKey(key);
        pcr->add(item);
        f.list(kPcrListSlot).selectRow(0);
        QCOMPARE(f.list(kPcrListSlot).selectedRows(), QList<int>{0});
        const QString name = f.list(kPcrListSlot).rowName(0);
        // Read as signed, the key is 2621440256 - 4294967296 = -1673527040, hence the minus sign.
        QVERIFY(name.startsWith('-'));
        bool ok = false;
        // Parse as signed first, then convert: the cast wraps modulo 2^32 and gives 2621440256
        // again. Parsing straight to unsigned would fail on the minus sign.
        const uint32_t back = uint32_t(name.toInt(&ok));
        QVERIFY(ok);
        HistogramExportData out;
        QVERIFY(f.store.getHistogramInstance(back, out));
        QCOMPARE(out.title, QStringLiteral("Program 40000"));
    }
};

QTEST_MAIN(HistogramStoreTest)
#include "HistogramStore_test.moc"
