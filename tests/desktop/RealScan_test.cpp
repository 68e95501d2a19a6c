// The main window over the real engine: scans of real captures, end to end, with the settings a
// user changes in the window.

#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <QChart>

#include "RecordingDialogs.h"
#include "desktop/app/Form1.h"
#include "desktop/controls/OrvaneListView.h"
#include "desktop/controls/OrvaneTreeView.h"
#include "desktop/histogram/HistogramDialog.h"
#include "desktop/views/ListSlots.h"

using namespace orv;
using orv::test::RecordingDialogs;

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
    return QStringLiteral(ORV_STREAMS_DIR "/") + QString::fromLatin1(name);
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
    RecordingDialogs dialogs_;
    Form1* window_ = nullptr;
    // The scanner panel's title at the end of the last scan, before Done.
    QString endTitle_;

    bool scan(const char* name)
    {
        window_->pathBox()->setText(capture(name));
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
};

QTEST_MAIN(RealScanTest)
#include "RealScan_test.moc"
