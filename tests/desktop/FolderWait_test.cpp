// The main window over the real engine while another program holds the save folder's "si" folder
// alone (here a descriptor of the test's, locked with flock LOCK_EX): the scanner panel says that
// the scan waits for that folder, held by another program, and that "Abort Scan" ends the wait.
// Once the folder is let go the scan goes on as any scan does; an Abort while it waits ends it as a
// scan stopped before it began.

#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "RecordingDialogs.h"
#include "ScanFixtures.h"
#include "desktop/app/Form1.h"
#include "desktop/controls/OrvaneListView.h"
#include "engine/app/Engine.h"

using namespace orv;
using orv::test::RecordingDialogs;
using orv::test::writeStream;

// The engine, its scan event listeners and the views it writes into live until the
// process ends by design; the leak check would report them at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

const QString kWaitingTitle = QStringLiteral("Waiting for the output folder");

// What the panel says while the scan waits for the folder.
QString waitingWords(const QString& folder)
{
    return QStringLiteral("The scan waits for its output folder %1, held by another program: it begins when that "
                          "program lets the folder go. Click 'Abort Scan' to end the wait.")
        .arg(folder);
}

// A folder held alone, as a program that took it with `flock -x` holds it, until let go.
class FolderHold {
public:
    explicit FolderHold(const QString& folder)
    {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
    }
    ~FolderHold() { letGo(); }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    bool held() const { return held_; }
    void letGo()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

// A window over the real engine (with room on its drive) whose documents folder is `documents`.
struct RealWindow {
    explicit RealWindow(const QString& documents)
    {
        QDir().mkpath(documents);
        // The engine opens its debug trace in the current folder: the test's own while it is made.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(documents);
        window = std::make_unique<Form1>(test::testEnvironment(documents, dialogs, [](SIViewManager* views) -> Orvane* {
            EngineOptions options;
            options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
            return new Engine(views, options);  // engines are never freed
        }));
        QDir::setCurrent(previous);
        ended = std::make_unique<QSignalSpy>(window.get(), &Form1::scanEnded);
    }
    ~RealWindow()
    {
        if (window->scanRunning()) {
            window->abortScan();
            ended->wait(60000);
        }
    }

    // Starts a scan of the input and waits (20 s at the most) until the panel says that the scan
    // waits for a folder: false when it never does.
    bool scanUntilItWaits(const QString& input)
    {
        window->pathBox()->setText(input);
        window->startScan();
        return QTest::qWaitFor([this] { return text("labelCurrentlyScanning") == kWaitingTitle; }, 20000);
    }
    // Waits (a minute at the most) until the scan has ended.
    bool untilEnded() { return ended->count() > 0 || ended->wait(60000); }

    QLabel* labelNamed(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name)); }
    // What a label says, whole: a text that names a long path shows it shortened and has the whole
    // as its tip.
    QString text(const char* name) const
    {
        const QLabel* label = labelNamed(name);
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }
    int percent() const { return window->findChild<QProgressBar*>(QStringLiteral("scanProgressBar"))->value(); }
    bool abortShown() const { return !window->findChild<QPushButton*>(QStringLiteral("buttonAbort"))->isHidden(); }
    QString siFolder() const { return QDir::cleanPath(window->saveFolderPath() + QStringLiteral("/si")); }
    // The rows of the violations list whose cells hold the text, each row's cells joined by "|".
    QStringList violationsWith(const QString& text) const
    {
        QStringList rows;
        OrvaneListView* list = window->list(0);
        for (int row = 0; row < list->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < list->rows()->columnCount(); ++column) {
                cells << list->cellText(row, column);
            }
            if (cells.join(QLatin1Char('|')).contains(text)) {
                rows << cells.join(QLatin1Char('|'));
            }
        }
        return rows;
    }

    RecordingDialogs dialogs;
    std::unique_ptr<Form1> window;
    std::unique_ptr<QSignalSpy> ended;
};

} // namespace

class FolderWaitTest : public QObject {
    Q_OBJECT

private slots:
    // The save folder's path is longer than the window shows whole: while the scan waits, the
    // panel names the folder without its middle and has the whole sentence as the tip. Let go, the
    // scan reads its input to the end, and nothing of the wait is left in the panel.
    void aScanWaitingForItsFolderSaysSoAndGoesOnOnceLetGo()
    {
        QTemporaryDir docs;
        RealWindow w(docs.filePath(QString(80, QLatin1Char('d'))));
        QVERIFY(w.window->wrapper().hasEngine());
        const QString si = w.siFolder();
        QVERIFY(si.size() > 96);
        FolderHold hold(si);
        QVERIFY(hold.held());
        const QString input = writeStream(docs.filePath(QStringLiteral("waited.ts")));

        QVERIFY(w.scanUntilItWaits(input));
        QCOMPARE(w.text("labelScanFilename"), waitingWords(si));
        const QString shown = w.labelNamed("labelScanFilename")->text();
        QVERIFY2(shown.contains(QChar(0x2026)) && !shown.contains(si), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("Click 'Abort Scan' to end the wait.")), qPrintable(shown));
        QCOMPARE(w.percent(), 0);
        QCOMPARE(w.window->panelState(), Form1::PanelState::Scanning);
        QVERIFY(w.abortShown());
        QCOMPARE(w.ended->count(), 0);

        hold.letGo();
        QVERIFY(w.untilEnded());
        QCOMPARE(w.text("labelCurrentlyScanning"), QStringLiteral("Completed."));
        QCOMPARE(w.text("labelScanFilename"),
                 QStringLiteral("Click the 'Done' button to see detailed results of the scan process."));
        QCOMPARE(w.text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 1 out of 1"));
        QVERIFY(w.window->lastScanCompleted());
        QCOMPARE(w.percent(), 100);
        QVERIFY(QFile::exists(si + QStringLiteral("/waited.ts.xml")));
        QCOMPARE(w.violationsWith(QStringLiteral("Scan.StoppedBeforeStart")), QStringList());
        QVERIFY(w.window->list(kPcrListSlot)->rowCount() > 0);
    }

    // Abort pressed while the scan waits ends the wait: the scan ends as one stopped before it
    // began, with the one row that says which folder another program held, and writes nothing.
    void abortWhileItWaitsEndsTheScanBeforeItBegan()
    {
        QTemporaryDir docs;
        RealWindow w(docs.path());
        QVERIFY(w.window->wrapper().hasEngine());
        const QString si = w.siFolder();
        QVERIFY(si.size() <= 96);
        FolderHold hold(si);
        QVERIFY(hold.held());
        const QString input = writeStream(docs.filePath(QStringLiteral("stopped.ts")));

        QVERIFY(w.scanUntilItWaits(input));
        // A path the window shows whole: no tip.
        QCOMPARE(w.labelNamed("labelScanFilename")->text(), waitingWords(si));
        QCOMPARE(w.labelNamed("labelScanFilename")->toolTip(), QString());

        w.window->abortScan();
        QVERIFY(w.untilEnded());
        QCOMPARE(w.text("labelCurrentlyScanning"), QStringLiteral("Aborted at 0 %"));
        QCOMPARE(w.text("labelScannerText"), QStringLiteral("The scan was aborted by user."));
        QCOMPARE(w.text("labelScanFilename"),
                 QStringLiteral("Click the 'Done' button to see detailed results of the scan process."));
        QCOMPARE(w.text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 0 out of 1"));
        QVERIFY(!w.window->lastScanCompleted());
        QCOMPARE(w.violationsWith(QStringLiteral("Scan.StoppedBeforeStart")),
                 QStringList{QStringLiteral("Scan.StoppedBeforeStart|Scan stopped before it began, while another "
                                            "program held its output folder %1: nothing was read and nothing written")
                                 .arg(si)});
        QVERIFY(!QFile::exists(si + QStringLiteral("/stopped.ts.xml")));
        QVERIFY(!QFile::exists(w.window->saveFolderPath() + QStringLiteral("/demultiplexed/stopped.ts")));
    }
};

QTEST_MAIN(FolderWaitTest)

#include "FolderWait_test.moc"
