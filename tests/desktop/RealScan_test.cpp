// The main window over the real engine: scans of real captures, end to end, with the settings a
// user changes in the window.

#include <QtTest>

#include <chrono>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <QChart>

#include "RecordingDialogs.h"
#include "ScanFixtures.h"
#include "desktop/app/Form1.h"
#include "desktop/controls/OrvaneListView.h"
#include "desktop/controls/OrvaneTreeView.h"
#include "desktop/histogram/HistogramDialog.h"
#include "desktop/views/ListSlots.h"
#include "engine/app/Engine.h"
#include "support/CaptureNames.h"

using namespace orv;
using orv::test::HeldSave;
using orv::test::RecordingDialogs;
using orv::test::writeStream;

// The engine, its scan event listeners and the views it writes into live until the
// process ends by design; the leak check would report them at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

QStringList nodeTexts(QTreeWidgetItem* item)
{
    QStringList texts{item->text(0)};
    for (int i = 0; i < item->childCount(); ++i) {
        texts += nodeTexts(item->child(i));
    }
    return texts;
}

QString capture(const char* name)
{
    return QString::fromStdString(orv::test::capturePath(name));
}

int slotOf(const char* key)
{
    return listSlotForName(key).value_or(-1);
}

// The component boxes of the Settings tab and the lists that only their analysis fills.
struct ComponentBox {
    const char* box;
    std::vector<const char*> lists;
};

const std::vector<ComponentBox>& componentBoxes()
{
    static const std::vector<ComponentBox> boxes = {
        {"checkBoxScanDVB", {"SUBTITLES"}},
        {"checkBoxITUTeletext", {"TELETEXT"}},
        {"checkBoxVBIData", {"VBI"}},
        {"checkBoxSSU", {"SOFTWAREUPDATE"}},
        {"checkBoxMHEG5", {"MHEG5", "GUIDEPLUSLIST", "HBBTVLIST"}},
        {"checkBoxBRL", {"METADATA"}},
        {"checkBoxAudioCodec", {"AUDIOLIST"}},
        {"checkBoxDTR", {"EITSCHLIST", "CRIDS", "SERIESCRID", "RECOMMENDCRID"}},
    };
    return boxes;
}

} // namespace

class RealScanTest : public QObject {
    Q_OBJECT

private:
    // The engine is one per process and keeps its views: one window serves every test, with the
    // settings a new user has.
    QTemporaryDir docs_;
    QTemporaryDir streams_;  // the streams the tests make
    RecordingDialogs dialogs_;
    Form1* window_ = nullptr;
    // The scanner panel's title at the end of the last scan, before Done.
    QString endTitle_;

    bool scan(const char* name) { return scanPath(capture(name)); }
    bool scanPath(const QString& path)
    {
        window_->pathBox()->setText(path);
        QSignalSpy ended(window_, &Form1::scanEnded);
        window_->startScan();
        const bool done = ended.wait(120000);
        endTitle_ = window_->findChild<QLabel*>("labelCurrentlyScanning")->text();
        window_->done();
        return done;
    }
    QCheckBox* box(const char* name) const { return window_->findChild<QCheckBox*>(QString::fromLatin1(name)); }
    OrvaneListView* list(const char* key) const { return window_->list(slotOf(key)); }
    QStringList firstCells(const char* key) const
    {
        QStringList cells;
        for (int row = 0; row < list(key)->rowCount(); ++row) {
            cells << list(key)->cellText(row, 0);
        }
        return cells;
    }

private slots:
    void initTestCase()
    {
        if (!QFile::exists(capture("test-108.ts")) || !QFile::exists(capture("test-206.1.ts"))) {
            QSKIP("the developers' captures are not here");
        }
        DesktopEnvironment env;
        env.documentsFolder = docs_.path();
        env.dialogs = &dialogs_;
        env.quitOnClose = false;
        // The engine opens its debug trace in the current folder: the test's own while it is made.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(docs_.path()));
        window_ = new Form1(env);
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(window_->wrapper().hasEngine());
    }

    void scanOfARealCapture()
    {
        QVERIFY(scan("test-108.ts"));
        QCOMPARE(endTitle_, QStringLiteral("Completed."));

        OrvaneTreeView* tree = window_->tree();
        QVERIFY(!tree->isHidden());
        QVERIFY2(tree->rootNode()->child(0)->text(0).contains("test-108"),
                 qPrintable(tree->rootNode()->child(0)->text(0)));
        const QStringList texts = nodeTexts(tree->rootNode());
        QVERIFY2(texts.filter("PAT").size() > 0, qPrintable(texts.mid(0, 20).join(" | ")));
        // A scan is in step with its tables: every program of the PAT has its PMT later in the
        // file, so each one reaches the tree, once.
        for (const int program : {3401, 3402, 3403, 3404, 3405, 3406, 3410, 3411}) {
            const QString node = QStringLiteral("PMT program:%1").arg(program);
            QVERIFY2(texts.count(node) == 1, qPrintable(node + ": " + texts.filter("PMT program:").join(" | ")));
        }

        QStringList reports;
        for (int i = 0; i < window_->reportList()->topLevelItemCount(); ++i) {
            reports << window_->reportList()->topLevelItem(i)->text(0);
        }
        const QString si = docs_.filePath("OrvaneDesk/si/");
        QVERIFY2(reports.filter(QRegularExpression("^" + QRegularExpression::escape(si) + "test-108.*\\.xml$"))
                         .size() == 1,
                 qPrintable(reports.join(", ")));
    }

    // Program 3403 of the Rai multiplex has PCRs on 0x0202 and 0x02B9: its two histograms carry
    // the engine's one title, and the dialog names the PID of each.
    void twoPcrPidsOfOneProgramEachNamedInTheirHistogram()
    {
        QVERIFY(scan("test-108.ts"));
        OrvaneListView* pcr = window_->list(kPcrListSlot);
        dialogs_.histograms.clear();
        for (int row = 0; row < pcr->rowCount(); ++row) {
            if ((pcr->rowName(row).toUInt() >> 16) == 3403) {
                pcr->selectRow(row);
                window_->openHistograms();
            }
        }
        QStringList titles;
        for (const HistogramExportData& data : dialogs_.histograms) {
            QCOMPARE(data.title, QStringLiteral("PCR Interval Histogram Program 3403"));
            titles << HistogramDialog(data).chart()->title();
        }
        titles.sort();
        QCOMPARE(titles, (QStringList{"PCR Interval Histogram Program 3403 - PCR PID 0x0202",
                                      "PCR Interval Histogram Program 3403 - PCR PID 0x02B9"}));
    }

    // Every list that only a component analysis fills says so, in the words of its check box,
    // when the box is cleared; a ticked box with nothing there keeps the list's own row.
    void switchedOffAnalysesSayNotScanned()
    {
        QVERIFY(!box("checkBoxMHEG5")->isChecked());  // the settings of a new user
        QVERIFY(scan("test-206.1.ts"));
        QCOMPARE(firstCells("MHEG5"), QStringList{"Not scanned: Scan Interactive Application Carousels is switched "
                                                  "off in Settings"});

        std::vector<bool> before;
        for (const ComponentBox& c : componentBoxes()) {
            before.push_back(box(c.box)->isChecked());
            box(c.box)->setChecked(false);
        }
        QVERIFY(scan("test-206.1.ts"));
        for (const ComponentBox& c : componentBoxes()) {
            const QString row = QStringLiteral("Not scanned: ") + box(c.box)->text() + " is switched off in Settings";
            for (const char* key : c.lists) {
                QCOMPARE(firstCells(key), QStringList{row});
                QCOMPARE(list(key)->rows()->index(0, 0).data(Qt::ForegroundRole), QVariant());  // not red
            }
        }

        // The BBC News carousel once application carousels are scanned; no teletext in the capture.
        box("checkBoxMHEG5")->setChecked(true);
        box("checkBoxITUTeletext")->setChecked(true);
        QVERIFY(scan("test-206.1.ts"));
        QCOMPARE(list("MHEG5")->cellText(0, 1), QStringLiteral("0x1C21"));
        QCOMPARE(firstCells("TELETEXT"), QStringList{"No Teletext Pages Found"});

        for (std::size_t i = 0; i < componentBoxes().size(); ++i) {
            box(componentBoxes()[i].box)->setChecked(before[i]);
        }
    }

    // Abort pressed as soon as the scan starts: the panel says where the scan stopped and counts
    // no stream as scanned, since none was read to its end.
    void abortedScanCountsNoStream()
    {
        window_->pathBox()->setText(capture("test-108.ts"));
        QSignalSpy ended(window_, &Form1::scanEnded);
        window_->startScan();
        window_->abortScan();
        QVERIFY(ended.wait(120000));
        const auto text = [this](const char* name) { return window_->findChild<QLabel*>(name)->text(); };
        QVERIFY2(text("labelCurrentlyScanning").startsWith("Aborted at "), qPrintable(text("labelCurrentlyScanning")));
        QCOMPARE(text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 0 out of 1"));
        QVERIFY(!window_->lastScanCompleted());
        window_->done();
    }

    // "Include AIT" takes the HbbTV AIT of BBC News out of the tree and puts it back.
    void includeAitDecidesTheAitNode()
    {
        QVERIFY(box("checkBoxAIT")->isChecked());
        const auto aitNodes = [this] {
            QTreeWidgetItem* input = window_->tree()->rootNode()->child(0);
            int count = 0;
            for (int i = 0; input != nullptr && i < input->childCount(); ++i) {
                count += input->child(i)->text(0) == QStringLiteral("AIT");
            }
            return count;
        };
        box("checkBoxAIT")->setChecked(false);
        QVERIFY(scan("test-206.1.ts"));
        QCOMPARE(aitNodes(), 0);
        QVERIFY(!nodeTexts(window_->tree()->rootNode()).filter("SDT").isEmpty());
        box("checkBoxAIT")->setChecked(true);
        QVERIFY(scan("test-206.1.ts"));
        QCOMPARE(aitNodes(), 1);
    }

    // A scan refused because the save folder cannot be written reads nothing: Done shows no list
    // and no tree of the file scanned before as this scan's.
    void refusedScanShowsNoEarlierResults()
    {
        QVERIFY(scanPath(writeStream(streams_.filePath("first-file.ts"))));
        QCOMPARE(endTitle_, QStringLiteral("Completed."));
        QVERIFY(list("PIDLIST")->rowCount() > 0);
        QCOMPARE(list("STREAMSTATS")->cellText(0, 0), QStringLiteral("Stream: first-file.ts\n"));
        QVERIFY(!nodeTexts(window_->tree()->rootNode()).filter("first-file").isEmpty());

        const QString folder = window_->saveFolderPath();
        QVERIFY(QDir().rename(folder, folder + "-away"));
        const bool ended = scanPath(writeStream(streams_.filePath("second-file.ts")));
        QVERIFY(QDir().rename(folder + "-away", folder));
        QVERIFY(ended);
        QCOMPARE(endTitle_, QStringLiteral("Refused - save folder cannot be written!"));
        QCOMPARE(window_->mainTabs()->currentIndex(), 1);  // Done shows the Results tab
        for (int slot = 0; slot < kListSlotCount; ++slot) {
            QVERIFY2(window_->list(slot)->rowCount() == 0, std::string(kListSlots[slot].key).c_str());
        }
        QVERIFY(nodeTexts(window_->tree()->rootNode()).filter("first-file").isEmpty());
        QVERIFY(window_->histograms().size() == 0);
    }

    // "Show Histogram" on a row whose PID sent too few PCRs says so, and on a row whose PCRs cannot
    // be timed says that; a row with enough opens its histogram.
    void showHistogramSaysWhyARowHasNone()
    {
        QVERIFY(scanPath(writeStream(streams_.filePath("few-pcrs.ts"), 4, true)));
        QCOMPARE(endTitle_, QStringLiteral("Completed."));
        OrvaneListView* pcr = window_->list(kPcrListSlot);
        const auto rowOf = [pcr](const char* pid) {
            for (int row = 0; row < pcr->rowCount(); ++row) {
                if (pcr->cellText(row, 1) == QLatin1String(pid)) {
                    return row;
                }
            }
            return -1;
        };
        QVERIFY(rowOf("0x0201") >= 0 && rowOf("0x0101") >= 0);
        QCOMPARE(pcr->cellText(rowOf("0x0201"), 2), QStringLiteral("4"));
        dialogs_.histograms.clear();
        pcr->selectRow(rowOf("0x0201"));
        window_->openHistograms();
        QVERIFY(dialogs_.histograms.empty());
        const QLabel* help = window_->findChild<QLabel*>("labelHistogramHelp");
        QCOMPARE(help->text(), QStringLiteral("No histogram for the selected row: its PID carried 4 PCRs, too few for "
                                              "a histogram (it takes at least 6)."));
        // PCRs a tick apart cannot be timed, on a program's PCR PID and on a PID no PMT names (whose
        // row's comment says that first).
        for (const char* untimed : {"0x0301", "0x0401"}) {
            QVERIFY2(rowOf(untimed) >= 0, untimed);
            QCOMPARE(pcr->cellText(rowOf(untimed), 3), QStringLiteral("-"));
            pcr->selectRow(rowOf(untimed));
            window_->openHistograms();
            QVERIFY(dialogs_.histograms.empty());
            QCOMPARE(help->text(), QStringLiteral("No histogram for the selected row: its PID's PCRs cannot be timed "
                                                  "(no step from one to the next is a clock's), so they give no "
                                                  "intervals to draw one from."));
        }
        QCOMPARE(pcr->cellText(rowOf("0x0301"), 5),
                 QStringLiteral("PCRs cannot be timed: no step from one to the next is a clock's"));
        pcr->selectRow(rowOf("0x0101"));
        window_->openHistograms();
        QCOMPARE(dialogs_.histograms.size(), std::size_t{1});
        QCOMPARE(dialogs_.histograms.front().title, QStringLiteral("PCR Interval Histogram Program 1"));
        QCOMPARE(help->text(), QString());
    }

    // A report that no program opens: the desktop's opener (here one that exits 3, as xdg-open does
    // when no application is set for the file's type) is watched, and the Reports tab says why.
    void reportThatNoProgramOpensSaysWhy()
    {
        QVERIFY(scanPath(writeStream(streams_.filePath("report.ts"))));
        QTreeWidget* reports = window_->reportList();
        QTreeWidgetItem* report = nullptr;
        for (int i = 0; i < reports->topLevelItemCount(); ++i) {
            if (reports->topLevelItem(i)->text(0).endsWith("/report.ts.xml")) {
                report = reports->topLevelItem(i);
            }
        }
        QVERIFY(report != nullptr);
        reports->setCurrentItem(report);

        QTemporaryDir bin;
        const QString opener = bin.filePath("xdg-open");
        {
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexit 3\n");
        }
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
        dialogs_.realOpener = true;
        auto* said = window_->findChild<QLabel*>("labelReportsProblem");
        window_->openSelectedReports();
        const bool answered = QTest::qWaitFor([said] { return !said->text().isEmpty(); }, 20000);
        dialogs_.realOpener = false;
        qputenv("PATH", path);
        QVERIFY(answered);
        QCOMPARE(said->text(), "report.ts.xml was not opened: " + opener +
                                   " ended with exit code 3 (no program to open this type of file could be found).");
    }

    // The health check's first lines end in a line break; each is shown whole on its one line.
    void healthLinesAreShownWhole()
    {
        QVERIFY(scanPath(writeStream(streams_.filePath("health.ts"))));
        OrvaneListView* health = list("STREAMSTATS");
        QVERIFY(health->rowCount() >= 5);
        const QStringList starts = {"Stream: health.ts", "Bit Rate: ", "Duration: ", "TS packet size: 188 bytes",
                                    "0 bytes without sync"};
        for (int row = 0; row < 5; ++row) {
            const QString shown = health->rows()->index(row, 0).data(Qt::DisplayRole).toString();
            QVERIFY2(shown.startsWith(starts[row]), qPrintable(shown));
            QVERIFY2(!shown.contains('\n') && !shown.contains('\r'), qPrintable(shown));
            QVERIFY2(health->cellText(row, 0).endsWith('\n'), "the engine's text is kept as it came");
        }
    }

    // Abort pressed while the results of a file read to its end are saved: the file counts as
    // scanned, and the panel says what the abort may have cut.
    void abortWhileSavingCountsTheFileScanned()
    {
        static HeldSave held;  // the engine keeps its views until the process ends
        static Engine* engine = nullptr;  // never freed, as engines are
        QTemporaryDir docs;
        Form1 window(test::testEnvironment(docs.path(), dialogs_, [](SIViewManager* views) -> Orvane* {
            held.views = views;
            engine = new Engine(&held);
            return engine;
        }));
        window.pathBox()->setText(writeStream(streams_.filePath("saving.ts")));
        QSignalSpy ended(&window, &Form1::scanEnded);
        window.startScan();
        QVERIFY(held.reached.waitFor(std::chrono::seconds(60)));
        window.abortScan();
        held.go.raise();
        QVERIFY(ended.wait(60000));
        const auto text = [&window](const char* name) { return window.findChild<QLabel*>(name)->text(); };
        QCOMPARE(text("labelCurrentlyScanning"), QStringLiteral("Read to the end; aborted while saving."));
        QCOMPARE(text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 1 out of 1"));
        QCOMPARE(text("labelProgressPercentage"), QStringLiteral("100%"));
        QVERIFY2(text("labelScannerText").contains("decoded components (subtitles, teletext, audio, carousels) may "
                                                   "lack what was still being decoded."),
                 qPrintable(text("labelScannerText")));
        QVERIFY(window.lastScanCompleted());
        // What the save wrote: the PID list and the SI tree report of the whole file.
        QVERIFY(window.list(1)->rowCount() > 0);
        QVERIFY(QFile::exists(docs.filePath("OrvaneDesk/si/saving.ts.xml")));
    }
};

QTEST_MAIN(RealScanTest)
#include "RealScan_test.moc"
