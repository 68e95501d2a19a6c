// The main window over the real engine: a scan of a real capture, end to end.

#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "desktop/app/DialogProvider.h"
#include "desktop/app/Form1.h"
#include "desktop/controls/OrvaneTreeView.h"

using namespace orv;

// The engine, its scan event listeners and the views it writes into live until the
// process ends by design; the leak check would report them at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct NoDialogs final : DialogProvider {
    QString openFile(QWidget*, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
    void showHistogram(const HistogramExportData&, QWidget*) override {}
};

QStringList nodeTexts(QTreeWidgetItem* item)
{
    QStringList texts{item->text(0)};
    for (int i = 0; i < item->childCount(); ++i) {
        texts += nodeTexts(item->child(i));
    }
    return texts;
}

} // namespace

class RealScanTest : public QObject {
    Q_OBJECT

private slots:
    void scanOfARealCapture()
    {
        const QString stream = QStringLiteral(ORV_STREAMS_DIR "/test-108.ts");
        if (!QFile::exists(stream)) {
            QSKIP("the developers' captures are not here");
        }
        // The engine is one per process and keeps its views: the window lives as long.
        static QTemporaryDir docs;
        static NoDialogs dialogs;
        DesktopEnvironment env;
        env.documentsFolder = docs.path();
        env.dialogs = &dialogs;
        env.quitOnClose = false;
        auto* window = new Form1(env);
        QVERIFY(window->wrapper().hasEngine());
        window->pathBox()->setText(stream);
        QSignalSpy ended(window, &Form1::scanEnded);
        window->startScan();
        QVERIFY(ended.wait(120000));
        QCOMPARE(window->findChild<QLabel*>("labelCurrentlyScanning")->text(), QStringLiteral("Completed."));
        window->done();

        OrvaneTreeView* tree = window->tree();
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
        for (int i = 0; i < window->reportList()->topLevelItemCount(); ++i) {
            reports << window->reportList()->topLevelItem(i)->text(0);
        }
        const QString si = docs.filePath("OrvaneDesk/si/");
        QVERIFY2(reports.filter(QRegularExpression("^" + QRegularExpression::escape(si) + "test-108.*\\.xml$"))
                         .size() == 1,
                 qPrintable(reports.join(", ")));
    }
};

QTEST_MAIN(RealScanTest)
#include "RealScan_test.moc"
