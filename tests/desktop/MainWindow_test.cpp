// The main window over a fake engine: start-up, settings, the scan lifecycle, the
// scanner panel states, the reports tab, histograms and closing during a scan.

#include <QtTest>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "FakeEngine.h"
#include "SaveFolders.h"
#include "ScanFixtures.h"
#include "desktop/app/DialogProvider.h"
#include "desktop/app/Form1.h"
#include "desktop/app/OrvaneProgress.h"
#include "desktop/app/OrvaneSettings.h"
#include "desktop/controls/OrvaneListView.h"
#include "desktop/controls/OrvaneTreeView.h"
#include "desktop/controls/UiDispatcher.h"
#include "desktop/histogram/OrvaneHistogram.h"
#include "engine/app/Engine.h"
#include "engine/core/common/OutputFile.h"
#include "orvane/PcrRowKey.h"

using namespace orv;

// The engine, its scan event listeners and the views it writes into live until the
// process ends by design; the leak check would report them at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
using orv::test::FakeEngine;
using orv::test::HeldSave;
using orv::test::writeStream;

namespace {

// Answers every dialog at once and records what was asked.
struct FakeDialogs final : DialogProvider {
    QString fileAnswer;
    QString folderAnswer;
    QStringList opened;
    QStringList histogramTitles;
    QString openFile(QWidget*, const QString& filter) override
    {
        filters << filter;
        return fileAnswer;
    }
    QStringList filters;
    QString chooseFolder(QWidget*, const QString&) override { return folderAnswer; }
    void openDocument(const QString& path, std::function<void(const QString&)> done) override
    {
        opened << path;
        done(QStringLiteral("no program to open it"));  // a failure moves on to the next report
    }
    void showHistogram(const HistogramExportData& data, QWidget*) override { histogramTitles << data.title; }
};

// One window over a fake engine in a documents folder of its own.
struct Rig {
    explicit Rig(bool withSettingsFile = false, const QByteArray& settingsXml = {})
    {
        if (withSettingsFile) {
            QDir(docs.path()).mkpath(QStringLiteral("OrvaneDesk"));
            QFile file(docs.filePath(QStringLiteral("OrvaneDesk/settings.xml")));
            file.open(QIODevice::WriteOnly);
            file.write(settingsXml);
        }
        DesktopEnvironment env;
        env.documentsFolder = docs.path();
        env.dialogs = &dialogs;
        env.engineFactory = [this](SIViewManager* views) -> Orvane* {
            engine.views = views;
            return &engine;
        };
        env.quitOnClose = false;
        window = std::make_unique<Form1>(env);
    }
    ~Rig()
    {
        if (window && window->scanRunning()) {
            engine.abort();
        }
        window.reset();
    }

    QString saveFolder() const { return docs.filePath(QStringLiteral("OrvaneDesk")); }
    QLabel* labelNamed(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name)); }
    // What a label says, whole: a text that names a long path shows it shortened and has the whole
    // as its tip.
    QString text(const char* name) const
    {
        const QLabel* label = labelNamed(name);
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }
    QColor colour(const char* name) const { return labelNamed(name)->palette().color(QPalette::WindowText); }
    int percent() const { return window->findChild<QProgressBar*>(QStringLiteral("scanProgressBar"))->value(); }

    // Runs one scan with the script and waits for the end state.
    bool scan(FakeEngine::Script script, const QString& path = QStringLiteral("/streams/a.ts"))
    {
        engine.script = std::move(script);
        window->pathBox()->setText(path);
        QSignalSpy ended(window.get(), &Form1::scanEnded);
        window->startScan();
        return ended.wait(10000);
    }

    QTemporaryDir docs;
    FakeDialogs dialogs;
    FakeEngine engine;
    std::unique_ptr<Form1> window;
};

const QByteArray kNotAllSaved = "OrvaneDesk: closed during a scan; the aborted scan's results were not all saved.";

// The files below a folder whose names are those of the engine's temporaries.
int temporariesBelow(const QString& folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        count += isTemporaryFileName(QFile::encodeName(QFileInfo(it.next()).fileName()).toStdString()) ? 1 : 0;
    }
    return count;
}

// How a child of the closing tests (this program, ORV_CLOSE_DURING_SCAN set) ended.
struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QByteArrayList lines;  // of its standard output, the engine's own lines aside
    QByteArray err;
};

ChildRun runClosingChild(const QString& mode, const QString& documents)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORV_CLOSE_DURING_SCAN", mode);
    env.insert("ORV_CHILD_DOCUMENTS", documents);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ChildRun run;
    if (!child.waitForStarted(10000)) {
        return run;
    }
    run.finished = child.waitForFinished(30000);
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.finished = child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty() && !line.startsWith("orvane: ")) {
            run.lines << line;
        }
    }
    run.err = child.readAllStandardError();
    return run;
}

int32_t post(OrvaneScanEventListener& l, bool saving, bool finished, bool aborted, bool diskFull, int done,
             int percent, int items, int violations, const char* name = "a.ts")
{
    return l.postEvent(saving, finished, aborted, diskFull, done, 1, name, percent, items, violations, nullptr);
}

int32_t completedScan(FakeEngine&, OrvaneScanEventListener& l)
{
    post(l, false, false, false, false, 0, 50, 3, 0);
    post(l, true, false, false, false, 0, 99, 5, 1);
    post(l, false, true, false, false, 1, 100, 5, 1);
    return 1;
}

std::vector<std::string> startupCalls(const QString& folder, const std::vector<std::string>& switchedOn)
{
    const std::string f = folder.toStdString();
    std::vector<std::string> calls = {
        "setSIFolder(" + f + "/si/)", "setReportFolder(" + f + "/report/)",
        "setDemultiplexedFolder(" + f + "/demultiplexed/)",
        "setProfileSI(0)", "setRawDescriptors(0)", "setCrossCarried(0)", "setScanSubsDVB(0)",
        "setScanTeletext(0)", "setScanVBI(0)", "setScanSSU(0)", "setScanMHEG5(0)", "setScanEITSch(0)",
        "setBroadcastRecordLists(0)", "setAppCarouselOption(0)", "setMetadataCarouselOption(0)",
        "disableTable(BAT)", "disableTable(EITPF)", "disableTable(EITSCH)", "disableTable(RCT)", "disableTable(AIT)",
    };
    calls.insert(calls.end(), switchedOn.begin(), switchedOn.end());
    return calls;
}

OrvaneSettings readSettings(const QString& docs)
{
    OrvaneSettings s(docs);
    QFile file(s.filePath());
    if (file.open(QIODevice::ReadOnly)) {
        s.fromXml(file.readAll());
    }
    return s;
}

void touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // ---- start-up and settings -------------------------------------------------

    void startUpWithoutSettingsFile()
    {
        Rig rig;
        for (const char* sub : {"", "/si", "/report", "/demultiplexed"}) {
            QVERIFY2(QDir(rig.saveFolder() + QLatin1String(sub)).exists(), sub);
        }
        const auto expected = startupCalls(rig.saveFolder(),
                                           {"setCrossCarried(1)", "enableTable(BAT)", "enableTable(EITPF)",
                                            "enableTable(EITSCH)", "enableTable(AIT)", "enableTable(RCT)",
                                            "setScanEITSch(1)", "setScanSubsDVB(1)", "setAudioCodec(1)"});
        QCOMPARE(rig.engine.calls(), expected);
        QVERIFY(QFile::exists(rig.saveFolder() + QStringLiteral("/settings.xml")));
        QVERIFY(readSettings(rig.docs.path()) == OrvaneSettings(rig.docs.path()));
        QCOMPARE(rig.text("labelBuild"), QStringLiteral("Build Number: 1.2.4"));
        QCOMPARE(rig.text("labelDatabase"), QStringLiteral("DVB Identifiers: 5th February 2015"));
        QCOMPARE(rig.text("labelRules"), QStringLiteral("Violation Rules: 534"));
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("Orvane Desk"));
        QStringList tabs;
        for (int i = 0; i < rig.window->mainTabs()->count(); ++i) {
            tabs << rig.window->mainTabs()->tabText(i);
        }
        QCOMPARE(tabs, (QStringList{"Scanner", "Results", "Violations", "Settings", "Reports", "About"}));
    }

    void withoutAnEngineTheWindowOpensWithBareLabels()
    {
        QTemporaryDir docs;
        DesktopEnvironment env;
        env.documentsFolder = docs.path();
        FakeDialogs dialogs;
        env.dialogs = &dialogs;
        env.engineFactory = [](SIViewManager*) -> Orvane* { return nullptr; };
        env.quitOnClose = false;
        Form1 window(env);
        QCOMPARE(window.findChild<QLabel*>("labelBuild")->text(), QStringLiteral("Build Number: 1.2."));
        QCOMPARE(window.findChild<QLabel*>("labelRules")->text(), QStringLiteral("Violation Rules: "));
        // A check box changes nothing: no file is written.
        window.findChild<QCheckBox*>("checkBoxVBIData")->setChecked(true);
        QVERIFY(!QFile::exists(docs.filePath("OrvaneDesk/settings.xml")));
        // Nothing can be scanned, and the panel says why.
        window.pathBox()->setText("/x.ts");
        window.startScan();
        QVERIFY(!window.scanRunning());
        QCOMPARE(window.panelState(), Form1::PanelState::AtRest);
        QCOMPARE(window.findChild<QLabel*>("labelScannerText")->text(),
                 QStringLiteral("The file was not scanned: the analysis engine could not be started."));
    }

    void everyFieldSurvivesWriteAndRead()
    {
        QTemporaryDir docs;
        QDir(docs.path()).mkpath("OrvaneDesk");
        OrvaneSettings s(docs.path());
        // Every boolean turned from its default, and a path with characters XML escapes.
        s.rawDescriptors = true; s.crossCarried = false; s.hiddenPIDs = true; s.profileSI = true;
        s.tableBAT = false; s.tableEITpf = false; s.tableEITSch = false; s.tableAIT = false; s.tableRCT = false;
        s.scanSubsDVB = false; s.scanTeletext = true; s.scanVBI = true; s.scanSSU = true; s.scanMHEG5 = true;
        s.scanEITSch = false; s.broadcastRecordLists = true; s.audioCodec = false;
        s.outputPath = QStringLiteral("/tmp/a <b> & \"c\" é");
        QVERIFY(s.saveSettings());
        const OrvaneSettings read = OrvaneSettings(docs.path()).loadSettings();
        QVERIFY(read == s);
        QCOMPARE(read.settingsPath(), docs.filePath("OrvaneDesk"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(docs.filePath("OrvaneDesk")).entryList(QDir::Files), QStringList{"settings.xml"});
    }

    void settingsFilesOfOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("readsStored");
        const QByteArray serialiser =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<OrvaneSettings xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n"
            "  <rawDescriptors>true</rawDescriptors>\r\n  <crossCarried>false</crossCarried>\r\n"
            "  <scanVBI>true</scanVBI>\r\n  <outputPath>C:\\Users\\me\\Documents\\Out</outputPath>\r\n"
            "</OrvaneSettings>";
        QTest::newRow("serialiser form") << serialiser << true;
        QTest::newRow("byte-order mark") << (QByteArray("\xEF\xBB\xBF") + serialiser) << true;
        QTest::newRow("no declaration") << QByteArray(serialiser).mid(serialiser.indexOf('\n') + 1) << true;
        QTest::newRow("not XML") << QByteArray("this is { not xml") << false;
        QTest::newRow("truncated") << serialiser.left(serialiser.size() - 20) << false;
        QTest::newRow("other root") << QByteArray("<Other><scanVBI>true</scanVBI></Other>") << false;
        QTest::newRow("bad boolean") << QByteArray("<OrvaneSettings><scanVBI>maybe</scanVBI></OrvaneSettings>")
                                     << false;
    }

    void settingsFilesOfOtherShapes()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, readsStored);
        QTemporaryDir docs;
        QDir(docs.path()).mkpath("OrvaneDesk");
        QFile file(docs.filePath("OrvaneDesk/settings.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        const OrvaneSettings defaults(docs.path());
        const OrvaneSettings read = defaults.loadSettings();
        if (!readsStored) {
            QVERIFY(read == defaults);
            return;
        }
        QVERIFY(read.rawDescriptors);
        QVERIFY(!read.crossCarried);
        QVERIFY(read.scanVBI);
        QVERIFY(read.audioCodec);  // missing elements keep their defaults
        QCOMPARE(read.outputPath, QStringLiteral("C:\\Users\\me\\Documents\\Out"));
        QCOMPARE(read.settingsPath(), defaults.settingsPath());
    }

    // A stored save folder that is gone (a drive not plugged in) stays the save folder: the
    // Settings tab says it is gone, a scan is refused, and once it is back it is used again.
    void storedFolderThatIsGoneIsSaidNotSwapped()
    {
        QTemporaryDir drive;
        const QString gone = drive.filePath("gone");
        Rig rig(true, test::settingsWithSaveFolder(gone));
        QCOMPARE(rig.window->saveFolderPath(), gone);
        QCOMPARE(rig.window->findChild<QLineEdit*>("textBoxSaveLocation")->text(), gone);
        QVERIFY(!rig.labelNamed("labelSaveLocationProblem")->isHidden());
        QCOMPARE(rig.text("labelSaveLocationProblem"),
                 "The save folder cannot be used: the folder " + gone +
                     " does not exist. Scans are refused until it can be written or another folder is chosen.");
        QVERIFY(!QDir(gone).exists());
        QCOMPARE(readSettings(rig.docs.path()).outputPath, gone);

        QVERIFY(rig.scan(&::completedScan));
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Refused - save folder cannot be written!"));
        QVERIFY(!QDir(gone).exists());

        rig.window->done();
        QVERIFY(QDir().mkpath(gone));
        QVERIFY(rig.scan(&::completedScan));
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Completed."));
        QVERIFY(rig.window->lastScanCompleted());
        for (const char* sub : {"/si", "/report", "/demultiplexed"}) {
            QVERIFY2(QDir(gone + QLatin1String(sub)).exists(), sub);
        }
        QVERIFY(rig.labelNamed("labelSaveLocationProblem")->isHidden());
    }

    // Save folders the output cannot go into, and the end of the sentence that says why.
    void unusableSaveFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");  // with %1 for the folder
        QTest::newRow("missing") << "missing" << "the folder %1 does not exist";
        QTest::newRow("a file") << "file" << "the folder %1 is not a folder";
        QTest::newRow("read-only") << "read-only" << "the folder %1 cannot be written (";
        QTest::newRow("its si folder is a file") << "si-file" << "the folder %1/si is not a folder";
    }

    void unusableSaveFolders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir drive;
        QString folder = drive.filePath(kind);
        if (kind == "file") {
            touch(folder);
        } else if (kind == "read-only") {
            folder = test::unwritableFolder(drive);
        } else if (kind == "si-file") {
            folder = test::folderWithFileForSi(drive);
        }
        const QString reason = why.arg(folder);

        // Chosen under Settings: not taken, and the folder in use stays.
        {
            Rig rig;
            rig.dialogs.folderAnswer = folder;
            rig.engine.clearCalls();
            rig.window->chooseSaveLocation();
            QCOMPARE(rig.window->saveFolderPath(), rig.saveFolder());
            QCOMPARE(rig.window->findChild<QLineEdit*>("textBoxSaveLocation")->text(), rig.saveFolder());
            QCOMPARE(readSettings(rig.docs.path()).outputPath, rig.saveFolder());
            QVERIFY(rig.engine.calls().empty());
            QVERIFY2(rig.text("labelSaveLocationProblem").startsWith("Not taken: " + reason),
                     qPrintable(rig.text("labelSaveLocationProblem")));
            QVERIFY(!rig.labelNamed("labelSaveLocationProblem")->isHidden());
            // A good folder afterwards is taken and the line goes.
            QTemporaryDir good;
            rig.dialogs.folderAnswer = good.path();
            rig.window->chooseSaveLocation();
            QCOMPARE(rig.window->saveFolderPath(), good.path());
            QVERIFY(rig.labelNamed("labelSaveLocationProblem")->isHidden());
        }

        // The save folder of the settings file: Scan is refused with the reason, nothing is
        // scanned, and the panel counts nothing.
        Rig rig(true, test::settingsWithSaveFolder(folder));
        QCOMPARE(rig.window->saveFolderPath(), folder);
        QVERIFY(rig.text("labelSaveLocationProblem").contains(reason));
        rig.engine.clearCalls();
        QVERIFY(rig.scan(&::completedScan));
        QCOMPARE(rig.window->panelState(), Form1::PanelState::Ended);
        QVERIFY(!rig.window->scanRunning());
        QVERIFY(!rig.window->lastScanCompleted());
        const auto calls = rig.engine.calls();
        QVERIFY(std::find(calls.begin(), calls.end(), "doScan()") == calls.end());
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Refused - save folder cannot be written!"));
        QCOMPARE(rig.colour("labelCurrentlyScanning"), QColor(Qt::red));
        QVERIFY2(rig.text("labelScannerText").startsWith("The scan was refused: " + reason),
                 qPrintable(rig.text("labelScannerText")));
        QCOMPARE(rig.text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 0 out of 1"));
        QCOMPARE(rig.text("labelItemsScanned"), QStringLiteral("Items Scanned: 0"));
        QVERIFY(rig.window->findChild<QPushButton*>("buttonDone")->isVisibleTo(rig.window.get()));
        QVERIFY(!rig.window->findChild<QPushButton*>("buttonAbort")->isVisibleTo(rig.window.get()));
        rig.window->done();
        QCOMPARE(rig.window->panelState(), Form1::PanelState::AtRest);
        QCOMPARE(rig.colour("labelScannerText"), QColor(Qt::black));
        QFile::setPermissions(drive.filePath("read-only"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A settings file that cannot be read whole is kept beside under a name of its own and said
    // once; one value that cannot be read falls back alone; both are said in the Scanner tab.
    void settingsThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("kept");   // the name the file is kept under; empty: not kept
        QTest::addColumn<QString>("said");   // part of what the Scanner tab says
        const QByteArray good = "<OrvaneSettings><scanVBI>true</scanVBI><outputPath>%1</outputPath></OrvaneSettings>";
        QTest::newRow("not XML") << QByteArray("this is { not xml") << "settings.xml.unreadable"
                                 << "could not be read (line 1: ";
        QTest::newRow("truncated") << good.left(good.size() - 12) << "settings.xml.unreadable"
                                   << "could not be read (line 1: ";
        QTest::newRow("other root") << QByteArray("<Other><scanVBI>true</scanVBI></Other>")
                                    << "settings.xml.unreadable" << "its root element is Other";
        QTest::newRow("empty") << QByteArray() << "settings.xml.unreadable" << "could not be read (";
        QTest::newRow("one bad value")
            << QByteArray("<OrvaneSettings><scanVBI>true</scanVBI><scanTeletext>99999999999999999999999999999999"
                          "</scanTeletext><outputPath>%1</outputPath></OrvaneSettings>")
            << "" << "the value of scanTeletext (\"" + QString(24, QLatin1Char('9')) + QChar(0x2026) + "\") could "
                     "not be read: it is back to the default; the other settings are as stored.";
    }

    void settingsThatCannotBeRead()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, kept);
        QFETCH(QString, said);
        QTemporaryDir output;
        xml.replace("%1", output.path().toUtf8());
        QString firstWords;
        QString secondWords;
        {
            Rig rig(true, xml);
            firstWords = rig.text("labelScannerText");
            QCOMPARE(rig.colour("labelScannerText"), QColor(Qt::red));
            const QString folder = rig.saveFolder();
            if (kept.isEmpty()) {
                // The other values survive: the stored save folder and the box that was on.
                QCOMPARE(rig.window->saveFolderPath(), output.path());
                QVERIFY(rig.window->findChild<QCheckBox*>("checkBoxVBIData")->isChecked());
                QVERIFY(!rig.window->findChild<QCheckBox*>("checkBoxITUTeletext")->isChecked());
                QCOMPARE(readSettings(rig.docs.path()).outputPath, output.path());
            } else {
                QFile keptFile(folder + "/" + kept);
                QVERIFY(keptFile.open(QIODevice::ReadOnly));
                QCOMPARE(keptFile.readAll(), xml);
                QVERIFY(readSettings(rig.docs.path()) == OrvaneSettings(rig.docs.path()));
                QCOMPARE(rig.window->saveFolderPath(), folder);
            }
            // Said once: a second start reads the file it left whole.
            rig.window.reset();
            DesktopEnvironment env;
            env.documentsFolder = rig.docs.path();
            env.dialogs = &rig.dialogs;
            env.engineFactory = [&rig](SIViewManager*) -> Orvane* { return &rig.engine; };
            env.quitOnClose = false;
            Form1 again(env);
            secondWords = again.findChild<QLabel*>("labelScannerText")->text();
        }
        QVERIFY2(firstWords.contains(said), qPrintable(firstWords));
        if (!kept.isEmpty()) {
            QVERIFY2(firstWords.endsWith("Orvane runs with its default settings, and the file is kept as " + kept + "."),
                     qPrintable(firstWords));
        }
        QCOMPARE(secondWords, QString::fromUtf8(kScannerTextAtRest));
    }

    // An unreadable file is kept without replacing one kept before.
    void aSecondUnreadableFileIsKeptApart()
    {
        QTemporaryDir docs;
        const QString folder = docs.filePath("OrvaneDesk");
        QDir().mkpath(folder);
        for (const QByteArray& bytes : {QByteArray("first <"), QByteArray("second <")}) {
            QFile file(folder + "/settings.xml");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            QString problem;
            OrvaneSettings(docs.path()).loadSettings(&problem);
            QVERIFY(!problem.isEmpty());
        }
        const auto content = [&](const char* name) {
            QFile file(folder + "/" + name);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        QCOMPARE(content("settings.xml.unreadable"), QByteArray("first <"));
        QCOMPARE(content("settings.xml.unreadable-2"), QByteArray("second <"));
    }

    // A relative save folder is refused with the reason; nothing is made below the folder the
    // program was started from.
    void relativeSaveFolderIsRefused()
    {
        QTemporaryDir here;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here.path()));
        QDir().mkpath("relout/si");
        touch("relout/si/x.xml");
        Rig rig(true, test::settingsWithSaveFolder("relout"));
        // Neither listed nor deleted as its reports.
        QCOMPARE(rig.window->reportList()->topLevelItemCount(), 0);
        rig.window->deleteAllReports();
        QCOMPARE(rig.text("labelReportsProblem"),
                 QStringLiteral("Nothing was deleted: the save folder relout is not a full path."));
        QVERIFY(QFile::exists("relout/si/x.xml"));
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(rig.window->saveFolderPath(), QStringLiteral("relout"));
        QCOMPARE(rig.text("labelSaveLocationProblem"),
                 QStringLiteral("The save folder cannot be used: the folder relout is not a full path. Scans are "
                                "refused until it can be written or another folder is chosen."));
        QCOMPARE(QDir(here.filePath("relout")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"si"});
        QCOMPARE(QDir(here.filePath("relout/si")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"x.xml"});
        QVERIFY(rig.scan(&::completedScan));
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Refused - save folder cannot be written!"));
        QVERIFY(rig.text("labelScannerText").startsWith("The scan was refused: the folder relout is not a full path."));
        QCOMPARE(readSettings(rig.docs.path()).outputPath, QStringLiteral("relout"));
    }

    // A reason that names a path longer than the window is wide wraps and keeps its end: the path
    // loses its middle on screen, and the label's tip holds the whole text.
    void longReasonsKeepTheirEnd()
    {
        QTemporaryDir drive;
        QString folder = drive.path();
        while (folder.size() < 5087) {
            folder += QStringLiteral("/a-rather-long-folder-name");
        }
        Rig rig(true, test::settingsWithSaveFolder(folder));
        rig.window->resize(784, 562);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QVERIFY(rig.scan(&::completedScan));
        for (const char* name : {"labelSaveLocationProblem", "labelScannerText"}) {
            QLabel* label = rig.labelNamed(name);
            const QString shown = label->text();
            QVERIFY2(label->wordWrap(), name);
            QVERIFY2(label->toolTip().contains(folder), name);
            for (const QString& word : shown.split(QRegularExpression("\\s+"))) {
                QVERIFY2(word.size() <= 96, qPrintable(word));
            }
            const QStringList elided = shown.split(QRegularExpression("\\s+")).filter(QChar(0x2026));
            QCOMPARE(elided.size(), 1);
            QVERIFY2(elided.front().startsWith(folder.left(32)), qPrintable(elided.front()));
            QVERIFY2(elided.front().endsWith("/a-rather-long-folder-name"), qPrintable(elided.front()));
        }
        const QString settingsTab = rig.labelNamed("labelSaveLocationProblem")->text();
        QVERIFY2(settingsTab.endsWith("cannot be read (" + QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)) + ")."),
                 qPrintable(settingsTab));
        const QString scanner = rig.labelNamed("labelScannerText")->text();
        QVERIFY2(scanner.endsWith("can be written under the Settings tab."), qPrintable(scanner));
        rig.window->hide();
    }

    // The only scan type cannot be unticked, by the mouse or the keyboard.
    void theOneScanTypeStaysChosen()
    {
        Rig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        auto* button = rig.window->findChild<QRadioButton*>();
        QVERIFY(button->isChecked());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(button->isChecked());
        button->click();
        QVERIFY(button->isChecked());
        rig.window->hide();
    }

    void everyFalseSendsNothingOn()
    {
        QByteArray xml = "<OrvaneSettings>";
        for (const char* f : {"rawDescriptors", "crossCarried", "hiddenPIDs", "profileSI", "tableBAT", "tableEITpf",
                              "tableEITSch", "tableAIT", "tableRCT", "scanSubsDVB", "scanTeletext", "scanVBI",
                              "scanSSU", "scanMHEG5", "scanEITSch", "broadcastRecordLists", "audioCodec"}) {
            xml += QByteArray("<") + f + ">false</" + f + ">";
        }
        xml += "</OrvaneSettings>";
        Rig rig(true, xml);
        QCOMPARE(rig.engine.calls(), startupCalls(rig.saveFolder(), {}));
    }

    void eachCheckBoxSendsItsOneSettingAndSaves_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("field");
        const struct { const char* box; const char* call; const char* field; bool table; } rows[] = {
            {"checkBoxHiddenPids", "setHiddenPIDs", "hiddenPIDs", false},
            {"checkBoxSIProfile", "setProfileSI", "profileSI", false},
            {"checkBoxRawDescriptors", "setRawDescriptors", "rawDescriptors", false},
            {"checkBoxCrossCarried", "setCrossCarried", "crossCarried", false},
            {"checkBoxScanDVB", "setScanSubsDVB", "scanSubsDVB", false},
            {"checkBoxITUTeletext", "setScanTeletext", "scanTeletext", false},
            {"checkBoxVBIData", "setScanVBI", "scanVBI", false},
            {"checkBoxSSU", "setScanSSU", "scanSSU", false},
            {"checkBoxMHEG5", "setScanMHEG5", "scanMHEG5", false},
            {"checkBoxDTR", "setScanEITSch", "scanEITSch", false},
            {"checkBoxBRL", "setBroadcastRecordLists", "broadcastRecordLists", false},
            {"checkBoxAudioCodec", "setAudioCodec", "audioCodec", false},
            {"checkBoxBATs", "BAT", "tableBAT", true},
            {"checkBoxEITpf", "EITPF", "tableEITpf", true},
            {"checkBoxEITSchedule", "EITSCH", "tableEITSch", true},
            {"checkBoxRCT", "RCT", "tableRCT", true},
            {"checkBoxAIT", "AIT", "tableAIT", true},
        };
        for (const auto& r : rows) {
            const QString call = QString::fromLatin1(r.call);
            QTest::newRow(r.box) << r.box << (r.table ? "enableTable(" + call + ")" : call + "(1)")
                                 << (r.table ? "disableTable(" + call + ")" : call + "(0)") << r.field;
        }
    }

    void eachCheckBoxSendsItsOneSettingAndSaves()
    {
        QFETCH(QString, box);
        QFETCH(QString, on);
        QFETCH(QString, off);
        QFETCH(QString, field);
        Rig rig;
        auto* check = rig.window->findChild<QCheckBox*>(box);
        QVERIFY(check);
        const auto stored = [&] {
            const QByteArray xml = [&] {
                QFile f(rig.saveFolder() + "/settings.xml");
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            const int at = xml.indexOf("<" + field.toUtf8() + ">");
            return xml.mid(at + field.size() + 2, 4) == "true";
        };
        for (bool state : {!check->isChecked(), check->isChecked()}) {
            rig.engine.clearCalls();
            check->setChecked(state);
            QCOMPARE(rig.engine.calls(), std::vector<std::string>{(state ? on : off).toStdString()});
            QCOMPARE(stored(), state);
        }
    }

    void newSaveLocation()
    {
        Rig rig;
        QTemporaryDir other;
        QDir(other.path()).mkpath("si");
        touch(other.filePath("si/x.xml"));
        rig.dialogs.folderAnswer = other.path();
        rig.engine.clearCalls();
        rig.window->chooseSaveLocation();
        const std::string f = other.path().toStdString();
        QCOMPARE(rig.engine.calls(), (std::vector<std::string>{"setSIFolder(" + f + "/si/)",
                                                               "setReportFolder(" + f + "/report/)",
                                                               "setDemultiplexedFolder(" + f + "/demultiplexed/)"}));
        QVERIFY(QDir(other.filePath("demultiplexed")).exists());
        QCOMPARE(readSettings(rig.docs.path()).outputPath, other.path());
        QCOMPARE(rig.window->reportList()->topLevelItemCount(), 1);
        QCOMPARE(rig.window->reportList()->topLevelItem(0)->text(0), other.filePath("si/x.xml"));
    }

    // ---- scan lifecycle --------------------------------------------------------

    void completedScan()
    {
        Rig rig;
        QVERIFY(rig.scan(&::completedScan));
        QCOMPARE(rig.window->panelState(), Form1::PanelState::Ended);
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Completed."));
        QCOMPARE(rig.text("labelScannerText"),
                 QStringLiteral("The scanner has completed. Click the 'Done' button to see the results."));
        QCOMPARE(rig.text("labelScanFilename"),
                 QStringLiteral("Click the 'Done' button to see detailed results of the scan process."));
        QCOMPARE(rig.percent(), 100);
        QCOMPARE(rig.text("labelProgressPercentage"), QStringLiteral("100%"));
        QCOMPARE(rig.text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 1 out of 1"));
        QVERIFY(rig.window->lastScanCompleted());
        QCOMPARE(rig.text("labelItemsScanned"), QStringLiteral("Items Scanned: 5"));
        QCOMPARE(rig.text("labelViolations"), QStringLiteral("Violations: 1"));
        QCOMPARE(rig.colour("labelViolations"), QColor(Qt::red));
        const auto calls = rig.engine.calls();
        const std::vector<std::string> tail(calls.end() - 3, calls.end());
        QCOMPARE(tail, (std::vector<std::string>{"resetSearch()", "addInputFile(/streams/a.ts)", "doScan()"}));
    }

    void abortedMidScan()
    {
        Rig rig;
        rig.engine.script = [](FakeEngine& e, OrvaneScanEventListener& l) {
            post(l, false, false, false, false, 0, 40, 2, 0);
            e.waitForAbort();
            post(l, false, false, true, false, 0, 70, 3, 0);
            post(l, false, true, true, false, 1, 100, 3, 0);
            return 1;
        };
        rig.window->pathBox()->setText("/streams/a.ts");
        QSignalSpy ended(rig.window.get(), &Form1::scanEnded);
        rig.window->startScan();
        QTRY_COMPARE(rig.percent(), 40);
        QCOMPARE(rig.colour("labelViolations"), QColor(Qt::black));
        rig.window->abortScan();
        QVERIFY(ended.wait(10000));
        QCOMPARE(rig.percent(), 40);
        QCOMPARE(rig.text("labelProgressPercentage"), QStringLiteral("40%"));
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Aborted at 40 %"));
        QCOMPARE(rig.text("labelScannerText"), QStringLiteral("The scan was aborted by user."));
        // The engine's last event counts the input as done; it was not read to its end.
        QCOMPARE(rig.text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 0 out of 1"));
        QCOMPARE(rig.text("labelItemsScanned"), QStringLiteral("Items Scanned: 3"));
        QVERIFY(!rig.window->lastScanCompleted());
    }

    // Abort pressed while the engine still prepares its scan: the engine refuses it then, and the
    // window asks again until the scan takes it, so the file is not scanned to its end.
    void abortBeforeTheEngineScans()
    {
        Rig rig;
        rig.engine.startAfterARefusedAbort = true;
        rig.engine.script = [](FakeEngine& e, OrvaneScanEventListener& l) {
            e.waitForAbort();
            post(l, false, true, true, false, 1, 100, 0, 0);
            return 1;
        };
        rig.window->pathBox()->setText("/streams/a.ts");
        QSignalSpy ended(rig.window.get(), &Form1::scanEnded);
        rig.window->startScan();
        rig.window->abortScan();
        QVERIFY(ended.wait(10000));
        QVERIFY(rig.engine.aborted());
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Aborted at 0 %"));
        const auto calls = rig.engine.calls();
        QVERIFY(std::count(calls.begin(), calls.end(), "abort()") > 1);
    }

    // A file scanned with room on the drive, then a scan refused for low space (the drive's free
    // space stubbed): the refusal says that nothing was scanned, and Done shows every list, the tree
    // and the histograms empty, neither the file before nor the rows the engine writes while it
    // refuses ("No SI Violations detected", "No SI Dynamic updates detected").
    void lowSpaceRefusalLeavesEveryListEmpty()
    {
        static std::atomic<uint64_t> freeBytes{0};
        static Engine* engine = nullptr;  // never freed, as engines are
        freeBytes = uint64_t{1} << 40;
        QTemporaryDir docs;
        FakeDialogs dialogs;
        // The engine opens its debug trace in the current folder: the test's own while it is made.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(docs.path()));
        Form1 window(test::testEnvironment(docs.path(), dialogs, [](SIViewManager* views) -> Orvane* {
            EngineOptions options;
            options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(freeBytes.load()); };
            engine = new Engine(views, options);
            return engine;
        }));
        QVERIFY(QDir::setCurrent(previous));
        // What a label says, whole (a long text is shown shortened, with the whole as its tip).
        const auto text = [&window](const char* name) {
            const QLabel* label = window.findChild<QLabel*>(name);
            return label->toolTip().isEmpty() ? label->text() : label->toolTip();
        };
        const auto scan = [&window](const QString& path) {
            window.pathBox()->setText(path);
            QSignalSpy ended(&window, &Form1::scanEnded);
            window.startScan();
            return ended.wait(60000);
        };

        QVERIFY(scan(writeStream(docs.filePath("first.ts"))));
        QCOMPARE(text("labelCurrentlyScanning"), QStringLiteral("Completed."));
        window.done();
        QVERIFY(window.list(kPcrListSlot)->rowCount() > 0);
        QVERIFY(window.tree()->rootNode()->childCount() > 0);
        QVERIFY(window.histograms().size() > 0);

        freeBytes = uint64_t{100} << 20;
        QVERIFY(scan(writeStream(docs.filePath("second.ts"))));
        QCOMPARE(text("labelCurrentlyScanning"), QStringLiteral("Aborted - low space on drive!"));
        QCOMPARE(text("labelItemsScanned"), QStringLiteral("Items Scanned: 0"));
        QCOMPARE(text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 0 out of 1"));
        QCOMPARE(text("labelScanFilename"),
                 QStringLiteral("Nothing was scanned. Click the 'Done' button, then free up space on the output drive."));
        const QString said = text("labelScannerText");
        QVERIFY2(said.startsWith("WARNING! The scan was aborted due to low space on the output drive: nothing was "
                                 "scanned. Change the output folder"),
                 qPrintable(said));
        window.done();
        for (int slot = 0; slot < kListSlotCount; ++slot) {
            QVERIFY2(window.list(slot)->rowCount() == 0,
                     qPrintable(QString::fromLatin1(kListSlots[slot].key.data(), qsizetype(kListSlots[slot].key.size())) +
                               QStringLiteral(": ") + window.list(slot)->cellText(0, 0)));
        }
        QCOMPARE(window.tree()->rootNode()->childCount(), 0);
        QCOMPARE(window.histograms().size(), std::size_t{0});
        QVERIFY(!QFile::exists(docs.filePath("OrvaneDesk/si/second.ts.xml")));
    }

    void lowSpaceThenNextScanBlack()
    {
        Rig rig;
        QVERIFY(rig.scan([](FakeEngine&, OrvaneScanEventListener& l) {
            post(l, false, true, false, true, 0, 100, 0, 0);
            return 4;
        }));
        QCOMPARE(rig.percent(), 0);
        QCOMPARE(rig.text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 0 out of 1"));
        QVERIFY(!rig.window->lastScanCompleted());
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Aborted - low space on drive!"));
        QCOMPARE(rig.colour("labelCurrentlyScanning"), QColor(Qt::red));
        QVERIFY(rig.text("labelScannerText").startsWith("WARNING! The scan was aborted due to low space"));
        QCOMPARE(rig.window->wrapper().getLastScanType(), SCAN_LOW_DISK_SPACE);
        rig.window->done();
        rig.engine.script = [](FakeEngine& e, OrvaneScanEventListener&) {
            e.waitForAbort();
            return 1;
        };
        QSignalSpy ended(rig.window.get(), &Form1::scanEnded);
        rig.window->startScan();
        QCOMPARE(rig.colour("labelCurrentlyScanning"), QColor(Qt::black));
        QTRY_VERIFY(rig.engine.scanning.load());
        rig.window->abortScan();
        QVERIFY(ended.wait(10000));
    }

    void scanReturningWithoutAFinishedEvent_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("title");
        // A scan the engine refused is no abort: nothing was scanned.
        QTest::newRow("refused") << -1 << "Not scanned.";
        QTest::newRow("low space") << 4 << "Aborted - low space on drive!";
        QTest::newRow("done") << 1 << "Completed.";
    }

    void scanReturningWithoutAFinishedEvent()
    {
        QFETCH(int, result);
        QFETCH(QString, title);
        Rig rig;
        // An earlier scan of another outcome leaves nothing behind.
        QVERIFY(rig.scan([result](FakeEngine&, OrvaneScanEventListener& l) {
            post(l, false, true, result != 2 && result != -1, false, 1, 100, 1, 0);
            return 1;
        }));
        rig.window->done();
        QVERIFY(rig.scan([result](FakeEngine&, OrvaneScanEventListener& l) {
            post(l, false, false, false, false, 0, 30, 7, 0);
            return result;
        }));
        QCOMPARE(rig.text("labelCurrentlyScanning"), title);
        QCOMPARE(rig.text("labelItemsScanned"), QStringLiteral("Items Scanned: 7"));
        QCOMPARE(rig.percent(), 30);
        QCOMPARE(rig.text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 0 out of 1"));
        QCOMPARE(rig.window->lastScanCompleted(), result == 1);
    }

    // Abort pressed once the whole file was read: the file counts as scanned, and the panel says
    // whether the save was cut; pressed while reading, nothing counts.
    void abortAtEachStageOfTheScan_data()
    {
        QTest::addColumn<int>("stage");  // 0: while reading; 1: while saving; 2: after the save
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("description");  // its start
        QTest::newRow("while reading") << 0 << "Aborted at 60 %" << 60 << "0 out of 1" << false
                                       << "The scan was aborted by user.";
        QTest::newRow("while saving") << 1 << "Read to the end; aborted while saving." << 100 << "1 out of 1" << true
                                      << "The file was read to its end; the scan was aborted by user while its "
                                         "results were saved.";
        QTest::newRow("after the save") << 2 << "Completed." << 100 << "1 out of 1" << true
                                        << "The scanner has completed.";
    }

    void abortAtEachStageOfTheScan()
    {
        QFETCH(int, stage);
        QFETCH(QString, title);
        QFETCH(int, percent);
        QFETCH(QString, counted);
        QFETCH(bool, completed);
        QFETCH(QString, description);
        Rig rig;
        // The engine's events: the reading, the save (once the input ended by itself), the input
        // counted as done when its results are saved; an abort marks every later event.
        rig.engine.script = [stage](FakeEngine& e, OrvaneScanEventListener& l) {
            post(l, false, false, false, false, 0, 60, 4, 0);
            if (stage >= 1) {
                post(l, false, false, false, false, 0, 100, 6, 0);
                post(l, true, false, false, false, 0, 100, 6, 0);
            }
            if (stage >= 2) {
                post(l, true, false, false, false, 1, 100, 7, 0);
            }
            e.waitForAbort();
            if (stage == 1) {
                post(l, true, false, true, false, 1, 100, 7, 0);
            }
            post(l, false, true, true, false, 1, stage == 0 ? 60 : 100, 7, 0);
            return 1;
        };
        rig.window->pathBox()->setText("/streams/a.ts");
        QSignalSpy ended(rig.window.get(), &Form1::scanEnded);
        rig.window->startScan();
        QTRY_VERIFY(rig.engine.scanning.load());
        rig.window->abortScan();
        QVERIFY(ended.wait(10000));
        QCOMPARE(rig.text("labelCurrentlyScanning"), title);
        QCOMPARE(rig.percent(), percent);
        QCOMPARE(rig.text("labelTransportStreamsScanned"), "Transport streams scanned: " + counted);
        QCOMPARE(rig.text("labelItemsScanned"), QStringLiteral("Items Scanned: 7"));
        QCOMPARE(rig.window->lastScanCompleted(), completed);
        QVERIFY2(rig.text("labelScannerText").startsWith(description), qPrintable(rig.text("labelScannerText")));
    }

    // 200,000 violations, each a row of the violations list and a scan event, handed to the window
    // while its thread is busy (as a scan of 1,100 programs of 200 findings each does): an Abort
    // pressed behind them is answered after at most one turn's worth of their rows, not after all
    // of them; in the end the list holds every row, in order, and the panel counts them all.
    void abortAnsweredBehindAFloodOfViolations()
    {
        constexpr int kViolations = 200000;
        Rig rig;
        test::Signal fed;
        rig.engine.script = [&fed](FakeEngine& e, OrvaneScanEventListener& l) {
            SIListView* violations = e.views->getListView("VIOLATIONS");
            for (int i = 0; i < kViolations; ++i) {
                SIListViewItem* row = violations->newItem("");
                row->add("PMT.DescriptorError");
                row->add("stuffing_descriptor in a PMT");
                row->set_priority(1);
                row->setUniqueKey(uint32_t(i));
                violations->add(row);
                post(l, false, false, false, false, 0, 30, 1, i + 1);
            }
            fed.raise();
            e.waitForAbort();
            post(l, false, true, true, false, 1, 100, 1, kViolations);
            return 1;
        };
        rig.window->pathBox()->setText("/streams/a.ts");
        QSignalSpy ended(rig.window.get(), &Form1::scanEnded);
        rig.window->startScan();
        // The window's thread waits here: every row and event queues up for it.
        QVERIFY(fed.waitFor(std::chrono::seconds(120)));
        auto* abort = rig.window->findChild<QPushButton*>(QStringLiteral("buttonAbort"));
        int shownAtAbort = -1;
        connect(abort, &QPushButton::clicked, this, [&] { shownAtAbort = rig.window->list(0)->rowCount(); });
        QMetaObject::invokeMethod(abort, &QAbstractButton::click, Qt::QueuedConnection);
        QVERIFY(ended.wait(120000));
        QVERIFY2(shownAtAbort >= 0 && shownAtAbort <= int(UiDispatcher::kCallsPerTurn),
                 qPrintable(QString::number(shownAtAbort)));
        OrvaneListView* list = rig.window->list(0);
        QCOMPARE(list->rowCount(), kViolations);
        for (const int row : {0, 1, shownAtAbort, kViolations - 1}) {
            QCOMPARE(list->rowName(row), QString::number(row));
        }
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Aborted at 30 %"));
        QCOMPARE(rig.text("labelViolations"), QStringLiteral("Violations: 200000"));
    }

    // The real engine scanning a generated multiplex of many findings, held in the middle of its
    // read while the window's thread is busy: the Abort pressed then stops the read, and the scan
    // ends where it stopped, not read to its end.
    void abortDuringTheReadStopsTheRead()
    {
        static Engine* engine = nullptr;  // never freed, as engines are
        QTemporaryDir docs;
        FakeDialogs dialogs;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(docs.path()));
        Form1 window(test::testEnvironment(docs.path(), dialogs, [](SIViewManager* views) -> Orvane* {
            engine = new Engine(views);
            return engine;
        }));
        QVERIFY(QDir::setCurrent(previous));
        // 200 programs of 190 findings each, 20 rounds: 4.5 MB, held at its 30th PCR, in the
        // second round.
        window.pathBox()->setText(test::writeFindingsStream(docs.filePath("findings.ts"), 200, 190, 20));
        test::HeldRead held(*engine, 0x1FF0, 30);
        auto* abort = window.findChild<QPushButton*>(QStringLiteral("buttonAbort"));
        connect(abort, &QPushButton::clicked, this, [&held] { held.go.raise(); });
        QSignalSpy ended(&window, &Form1::scanEnded);
        window.startScan();
        QVERIFY(held.reached.waitFor(std::chrono::seconds(60)));
        QMetaObject::invokeMethod(abort, &QAbstractButton::click, Qt::QueuedConnection);
        QVERIFY(ended.wait(60000));
        const auto text = [&window](const char* name) { return window.findChild<QLabel*>(name)->text(); };
        const QString title = text("labelCurrentlyScanning");
        const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("^Aborted at (\\d+) %$")).match(title);
        QVERIFY2(at.hasMatch() && at.captured(1).toInt() < 100, qPrintable(title));
        QCOMPARE(text("labelTransportStreamsScanned"), QStringLiteral("Transport streams scanned: 0 out of 1"));
        QVERIFY(!window.lastScanCompleted());
        QVERIFY(window.list(0)->rowCount() > 0);  // the findings of what was read
    }

    // Events that come while the window's thread is busy are folded into the last of them where
    // that shows the same: showing two events that differ only in their counts (or in a new name
    // below 100 %) leaves the panel as showing the later alone does; the saving mark, the folder
    // waited for and the step to 100 % keep events apart.
    void eventsFoldedOnlyWhereTheyShowTheSame_data()
    {
        QTest::addColumn<int>("earlierPercent");
        QTest::addColumn<bool>("earlierSaving");
        QTest::addColumn<QString>("earlierFolder");
        QTest::addColumn<int>("laterPercent");
        QTest::addColumn<bool>("laterSaving");
        QTest::addColumn<QString>("laterFolder");
        QTest::addColumn<bool>("alike");
        QTest::newRow("counts") << 10 << false << "" << 20 << false << "" << true;
        QTest::newRow("at 100 %") << 100 << false << "" << 100 << false << "" << true;
        QTest::newRow("while saving") << 100 << true << "" << 100 << true << "" << true;
        QTest::newRow("while waiting") << 0 << false << "/out/si" << 0 << false << "/out/si" << true;
        QTest::newRow("to 100 %") << 90 << false << "" << 100 << false << "" << false;
        QTest::newRow("saving begins") << 90 << false << "" << 100 << true << "" << false;
        QTest::newRow("saving ends") << 100 << true << "" << 100 << false << "" << false;
        QTest::newRow("waiting begins") << 0 << false << "" << 0 << false << "/out/si" << false;
        QTest::newRow("waiting ends") << 0 << false << "/out/si" << 0 << false << "" << false;
        QTest::newRow("another folder") << 0 << false << "/out/si" << 0 << false << "/other/si" << false;
    }

    void eventsFoldedOnlyWhereTheyShowTheSame()
    {
        QFETCH(int, earlierPercent);
        QFETCH(bool, earlierSaving);
        QFETCH(QString, earlierFolder);
        QFETCH(int, laterPercent);
        QFETCH(bool, laterSaving);
        QFETCH(QString, laterFolder);
        QFETCH(bool, alike);
        // A panel of its own, as the scanner tab has it before an event.
        struct Panel {
            QProgressBar bar;
            QLabel percent, name, count, items, violations, title{QStringLiteral("Currently Scanning:")};
            OrvaneProgress progress{&bar, &percent, &name, &count, &items, &violations, &title};
            QStringList shown() const
            {
                QStringList texts{QString::number(bar.value())};
                for (const QLabel* l : {&percent, &name, &count, &items, &violations, &title}) {
                    texts << l->text() << l->toolTip() << l->palette().color(QPalette::WindowText).name();
                }
                return texts;
            }
        };
        ProgressValues earlier{earlierPercent, "first.ts", 0, 1, 4, 0, earlierSaving, earlierFolder};
        ProgressValues later{laterPercent, "second.ts", 0, 1, 9, 3, laterSaving, laterFolder};
        QCOMPARE(OrvaneProgress::showsAlike(earlier, later), alike);
        Panel both;
        both.progress.UpdateProgress(earlier);
        both.progress.UpdateProgress(later);
        Panel alone;
        alone.progress.UpdateProgress(later);
        if (alike) {
            QCOMPARE(both.shown(), alone.shown());
        }
    }

    void savingTexts()
    {
        Rig rig;
        rig.engine.script = [](FakeEngine& e, OrvaneScanEventListener& l) {
            post(l, true, false, false, false, 0, 99, 4, 0, "new-name.ts");
            e.waitForAbort();
            return 1;
        };
        rig.window->pathBox()->setText("/streams/a.ts");
        QSignalSpy ended(rig.window.get(), &Form1::scanEnded);
        rig.window->startScan();
        QTRY_COMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Saving Results"));
        QCOMPARE(rig.text("labelScanFilename"),
                 QStringLiteral("Saving Reports and decoded components. Please wait..."));
        rig.window->abortScan();
        QVERIFY(ended.wait(10000));
    }

    // ---- panel states ----------------------------------------------------------

    // A file the engine refuses is not scanned, and the panel says why in words, never "Aborted."
    void refusedInputSaysWhyAndNeverScans_data()
    {
        QTest::addColumn<QString>("name");    // below a folder of the test; "" for the long path
        QTest::addColumn<int>("size");        // bytes written; -1: no file
        QTest::addColumn<QString>("words");   // part of what the user reads
        QTest::newRow("phone .mp4") << "clip.mp4" << 188 << ".ts, .mpg, .trp, .m2t, .m2ts, .mts and .tp";
        QTest::newRow("missing") << "gone.ts" << -1 << "gone.ts does not exist";
        QTest::newRow("empty") << "empty.ts" << 0 << "empty.ts is empty";
        QTest::newRow("path too long") << "" << 188 << "at most 255 bytes";
    }

    void refusedInputSaysWhyAndNeverScans()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, words);
        Rig rig;
        QTemporaryDir folder;
        if (name.isEmpty()) {
            // 90 CJK characters: 270 bytes, fewer than 255 characters.
            name = QString(90, QChar(0x6D4B)) + QStringLiteral(".ts");
        }
        const QString path = folder.filePath(name);
        if (size >= 0) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QByteArray(size, 'G'));
            }
        }
        rig.engine.addInputFileResult = -1;
        rig.engine.clearCalls();
        rig.window->pathBox()->setText(path);
        rig.window->startScan();
        const auto calls = rig.engine.calls();
        QCOMPARE(calls.size(), size_t{2});
        QCOMPARE(calls.back().rfind("addInputFile(", 0), size_t{0});
        QCOMPARE(rig.window->panelState(), Form1::PanelState::AtRest);
        QVERIFY(!rig.window->scanRunning());
        const QString said = rig.text("labelScannerText");
        QVERIFY2(said.startsWith("The file was not scanned: ") && said.contains(words), qPrintable(said));
        QVERIFY(!said.contains("abort", Qt::CaseInsensitive));
        QCOMPARE(rig.colour("labelScannerText"), QColor(Qt::red));
    }

    // The Open dialog is given Qt's filter syntax, so the captures show, and all files as well.
    void openDialogOffersTheEnginesExtensions()
    {
        Rig rig;
        rig.dialogs.fileAnswer = QStringLiteral("/streams/chosen.ts");
        rig.window->openInput();
        QCOMPARE(rig.dialogs.filters.size(), 1);
        const QString filter = rig.dialogs.filters.front();
        QVERIFY2(!filter.contains('|'), qPrintable(filter));
        QVERIFY2(filter.startsWith("Transport streams (*.ts *.TS *.mpg *.MPG *.trp *.TRP *.m2t *.M2T *.m2ts *.M2TS "
                                   "*.mts *.MTS *.tp *.TP)"),
                 qPrintable(filter));
        QVERIFY(filter.endsWith(";;All files (*)"));
        QCOMPARE(rig.window->pathBox()->text(), QStringLiteral("/streams/chosen.ts"));
    }

    void scanWithAnEmptyPathDoesNothing()
    {
        Rig rig;
        rig.engine.clearCalls();
        rig.window->startScan();
        QVERIFY(rig.engine.calls().empty());
        QCOMPARE(rig.window->panelState(), Form1::PanelState::AtRest);
        QVERIFY(rig.window->findChild<QWidget*>("groupBoxScanProgress")->isHidden());
    }

    void mainTabsLockedWhileScanningAndEnded()
    {
        Rig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QTabWidget* tabs = rig.window->mainTabs();
        QTabBar* bar = tabs->tabBar();
        const auto tryToLeave = [&] {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
            QTest::keyClick(bar, Qt::Key_Right);
            QTest::keyClick(rig.window.get(), Qt::Key_Tab, Qt::ControlModifier);
            return tabs->currentIndex();
        };
        rig.engine.script = [](FakeEngine& e, OrvaneScanEventListener& l) {
            post(l, false, false, false, false, 0, 10, 0, 0);
            e.waitForAbort();
            return 1;
        };
        rig.window->pathBox()->setText("/streams/a.ts");
        QSignalSpy ended(rig.window.get(), &Form1::scanEnded);
        QVERIFY(rig.window->tree()->isHidden());
        rig.window->startScan();
        QCOMPARE(tryToLeave(), 0);
        QTRY_VERIFY(rig.engine.scanning.load());
        rig.window->abortScan();
        QVERIFY(ended.wait(10000));
        QCOMPARE(tryToLeave(), 0);
        QVERIFY(!rig.window->tree()->isHidden());
        rig.window->done();
        QCOMPARE(tabs->currentIndex(), 1);
        // Free again at rest.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(tabs->currentIndex(), 2);
        rig.window->hide();
    }

    void doneRestoresTheRestingPanel()
    {
        Rig rig;
        rig.window->resultTabs()->setCurrentIndex(3);
        QVERIFY(rig.scan(&::completedScan));
        for (int slot : {0, 1, 33}) {
            rig.window->list(slot)->AddColumnMethod(QStringLiteral("A rather long heading for a column"));
        }
        rig.window->done();
        QCOMPARE(rig.window->panelState(), Form1::PanelState::AtRest);
        QCOMPARE(rig.text("labelScannerText"), QString::fromUtf8(kScannerTextAtRest));
        QCOMPARE(rig.text("labelCurrentlyScanning"), QStringLiteral("Currently Scanning:"));
        QCOMPARE(rig.text("labelItemsScanned"), QStringLiteral("Items Scanned:"));
        QCOMPARE(rig.text("labelViolations"), QStringLiteral("Violations:"));
        QVERIFY(rig.window->findChild<QWidget*>("groupBoxScanProgress")->isHidden());
        QVERIFY(rig.window->findChild<QWidget*>("buttonDone")->isHidden());
        QVERIFY(!rig.window->findChild<QWidget*>("buttonScan")->isHidden());
        QCOMPARE(rig.window->mainTabs()->currentIndex(), 1);
        QCOMPARE(rig.window->resultTabs()->currentIndex(), 0);
        auto* si = qobject_cast<QTabWidget*>(rig.window->resultTabs()->widget(0));
        QCOMPARE(si->tabText(si->currentIndex()), QStringLiteral("Tables"));
        // Columns fitted to their contents after Done, 100 pixels at the next scan.
        QVERIFY(rig.window->list(0)->columnWidth(0) > 100);
        rig.engine.script = [](FakeEngine& e, OrvaneScanEventListener&) {
            e.waitForAbort();
            return 1;
        };
        QSignalSpy ended(rig.window.get(), &Form1::scanEnded);
        rig.window->startScan();
        QCOMPARE(rig.window->list(0)->columnWidth(0), 100);
        QCOMPARE(rig.window->list(33)->columnWidth(0), 100);
        QTRY_VERIFY(rig.engine.scanning.load());
        rig.window->abortScan();
        QVERIFY(ended.wait(10000));
    }

    // ---- reports, histograms ---------------------------------------------------

    void reportsTab()
    {
        Rig rig;
        const QString si = rig.saveFolder() + "/si";
        touch(si + "/b.xml");
        touch(si + "/a.xml");
        touch(si + "/notes.txt");
        QDir(si).mkpath("deeper");
        touch(si + "/deeper/c.xml");
        rig.window->updateLogs();
        QTreeWidget* list = rig.window->reportList();
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            shown << list->topLevelItem(i)->text(0);
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{si + "/a.xml", si + "/b.xml"}));

        // Nothing selected, and a report the desktop cannot open: the tab says why.
        for (void (Form1::*action)() : {&Form1::openSelectedReports, &Form1::deleteSelectedReports}) {
            (rig.window.get()->*action)();
            QCOMPARE(rig.text("labelReportsProblem"), QStringLiteral("Select a report in the list first."));
        }
        QVERIFY(rig.dialogs.opened.isEmpty());
        list->setCurrentItem(list->topLevelItem(0));
        const QString chosen = list->topLevelItem(0)->text(0);
        rig.window->openSelectedReports();
        QCOMPARE(rig.dialogs.opened, QStringList{chosen});
        QCOMPARE(rig.text("labelReportsProblem"),
                 QFileInfo(chosen).fileName() + QStringLiteral(" was not opened: no program to open it."));
        rig.window->deleteSelectedReports();
        QVERIFY(!QFile::exists(chosen));
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(rig.text("labelReportsProblem"), QString());

        list->setCurrentItem(list->topLevelItem(0));
        rig.window->deleteAllReports();
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(QDir(si).exists());
        QVERIFY(QDir(si).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

        QDir(si).removeRecursively();
        rig.window->updateLogs();
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    void pcrRowOpensItsStoredHistogram()
    {
        Rig rig;
        OrvaneListView* pcr = rig.window->list(kPcrListSlot);
        pcr->AddColumnMethod("PID");
        const uint32_t key = (0x1234u << 16) | 0x0100u;
        const uint32_t negativeKey = 0x80010101u;  // its row name has a sign
        pcr->AddItemMethod("with\t", 0, 0, key);
        pcr->AddItemMethod("without\t", 0, 0, pcrRowKey(PcrRowReason::NoPcrs, 0x0100));
        pcr->AddItemMethod("signed\t", 0, 0, negativeKey);
        for (uint32_t k : {key, negativeKey}) {
            OrvaneHistogram& store = rig.window->histograms();
            store.setChartTitle(QStringLiteral("Program %1").arg(k));
            store.setUniqueKey(k);
        }
        // "Show Histogram" with no row selected, and a row without a histogram: said beside it.
        rig.window->openHistograms();
        QCOMPARE(rig.text("labelHistogramHelp"),
                 QStringLiteral("Select a row of the list first: \"Show Histogram\" shows the histogram of the "
                                "selected rows."));
        pcr->selectRow(1);
        rig.window->openHistograms();
        QVERIFY(rig.dialogs.histogramTitles.isEmpty());
        QCOMPARE(rig.text("labelHistogramHelp"),
                 QStringLiteral("No histogram for the selected row: it has no PCRs to draw one from."));
        pcr->selectRow(0);
        rig.window->openHistograms();
        QCOMPARE(rig.dialogs.histogramTitles, QStringList{QStringLiteral("Program %1").arg(key)});
        QCOMPARE(rig.text("labelHistogramHelp"), QString());
        pcr->selectRow(2);
        // A double click on the row does the same as the button.
        emit pcr->doubleClicked(pcr->model()->index(2, 0));
        QVERIFY(rig.dialogs.histogramTitles.contains(QStringLiteral("Program %1").arg(negativeKey)));
    }

    // A PCR row without a histogram says why, from the reason the engine gave it in its key, never
    // from what its cells say: the same reasons whatever the row's texts (a row that reads as one
    // kind and is keyed as another says what its key says).
    void rowsWithoutAHistogramSayWhy_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<uint32_t>("key");
        QTest::addColumn<QString>("why");
        const QString few = QStringLiteral("No histogram for the selected row: its PID carried %1, too few for a "
                                           "histogram (it takes at least 6).");
        const QString none = QStringLiteral("No histogram for the selected row: it has no PCRs to draw one from.");
        QTest::newRow("4 PCRs") << "Program 1\t0x006E\t4\t40ms\t\t4 PCRs sent in the 0.1 s of the capture\t"
                                << pcrRowKey(PcrRowReason::TooFewPcrs, 0x006E, 4) << few.arg("4 PCRs");
        QTest::newRow("1 PCR") << "Program 1\t0x006E\t1\t-\t\t1 PCR sent in the capture\t"
                               << pcrRowKey(PcrRowReason::TooFewPcrs, 0x006E, 1) << few.arg("1 PCR");
        QTest::newRow("not sent") << "Program 1\t0x006E\t-\t-\t-\tPCRs not sent\t"
                                  << pcrRowKey(PcrRowReason::NoPcrs, 0x006E) << none;
        QTest::newRow("no timing source") << "No Timing Source Found\t-\t-\t-\t-\t-\t"
                                          << pcrRowKey(PcrRowReason::NoPcrs, 0) << none;
        // A row whose PCRs cannot be timed has no histogram, whatever its count: said so, not as one the
        // engine failed to send, also where another finding takes the row's comment (no interval).
        const QString untimed = QStringLiteral("No histogram for the selected row: its PID's PCRs cannot be timed (no "
                                               "step from one to the next is a clock's), so they give no intervals "
                                               "to draw one from.");
        const QString cannotBeTimed = QStringLiteral("PCRs cannot be timed: no step from one to the next is a clock's");
        QTest::newRow("cannot be timed") << "Program 1 MPEG-2 Video Stream\t0x0101\t30\t-\t\t" + cannotBeTimed + "\t"
                                         << pcrRowKey(PcrRowReason::CannotBeTimed, 0x0101) << untimed;
        QTest::newRow("cannot be timed, 3 PCRs") << "Program 1 MPEG-2 Video Stream\t0x0101\t3\t-\t\t" + cannotBeTimed +
                                                        "\t"
                                                 << pcrRowKey(PcrRowReason::CannotBeTimed, 0x0101) << untimed;
        QTest::newRow("no interval, another comment")
            << "PID 0x401\t0x0401\t30\t-\t\tUnexpected PCR no Program Association\t"
            << pcrRowKey(PcrRowReason::CannotBeTimed, 0x0401) << untimed;
        // The rows that are no PID's own say where the PCRs they speak of are drawn.
        const QString sharing = QStringLiteral("No histogram for the selected row: its programs share the PCR PID of "
                                               "the rows above, whose histogram is theirs.");
        QTest::newRow("programs sharing, not listed")
            << "and 3 more programs sharing this PCR PID, not listed\t0x0101\t-\t-\t-\t\t"
            << pcrRowKey(PcrRowReason::SharedAbove, 0x0101) << sharing;
        const QString clocks = QStringLiteral("No histogram for the selected row: it compares the clocks of the PCR "
                                              "PIDs it names; each PID's histogram is that of its own row.");
        QTest::newRow("clocks disagree")
            << "PCR clocks disagree\t0x0101,0x0102\t-\t-\t-\tProgram 2's clock (PCR PID 0x0101: 1500000 bps) "
               "disagrees with ...\t"
            << pcrRowKey(PcrRowReason::ComparesClocks, 0) << clocks;
        const QString sentNone = QStringLiteral("No histogram for the selected row: the engine sent none for it.");
        QTest::newRow("enough, none sent") << "Program 1\t0x006E\t12\t40ms\t\tNormal Broadcast\t"
                                           << pcrRowKey(1, 0x006E) << sentNone;
        // The key decides, not the texts: rows that read as another kind, or as none, and a key from
        // no engine of this interface.
        QTest::newRow("reads as a program's PID, keyed as clocks compared")
            << "Program 1\t0x006E\t12\t40ms\t\tNormal Broadcast\t" << pcrRowKey(PcrRowReason::ComparesClocks, 0)
            << clocks;
        QTest::newRow("reads as clocks compared, keyed as 2 PCRs")
            << "PCR clocks disagree\t0x0101\t-\t-\t-\t\t" << pcrRowKey(PcrRowReason::TooFewPcrs, 0x0101, 2)
            << few.arg("2 PCRs");
        QTest::newRow("empty cells, keyed as shared") << "\t\t\t\t\t\t" << pcrRowKey(PcrRowReason::SharedAbove, 0x0101)
                                                      << sharing;
        QTest::newRow("a reason past those known") << "Program 1\t0x006E\t-\t-\t-\t\t" << (7u << 13) << sentNone;
    }

    void rowsWithoutAHistogramSayWhy()
    {
        QFETCH(QString, row);
        QFETCH(uint32_t, key);
        QFETCH(QString, why);
        Rig rig;
        OrvaneListView* pcr = rig.window->list(kPcrListSlot);
        for (const char* heading : {"Program", "PCR PID", "PCRs", "Interval", "PCR_error", "Comments"}) {
            pcr->AddColumnMethod(QString::fromLatin1(heading));
        }
        pcr->AddItemMethod(row, 0, 0, key);
        pcr->selectRow(0);
        rig.window->openHistograms();
        QVERIFY(rig.dialogs.histogramTitles.isEmpty());
        QCOMPARE(rig.text("labelHistogramHelp"), why);
    }

    // "Delete All Files" that fails says why, as "Delete File" does.
    void deleteAllThatFailsSaysWhy()
    {
        QTemporaryDir drive;
        const QString folder = test::unwritableFolder(drive);  // si cannot be made in it
        Rig rig(true, test::settingsWithSaveFolder(folder));
        rig.window->deleteAllReports();
        const QString said = rig.text("labelReportsProblem");
        const QString start = "The folder " + folder + "/si could not be made again: ";
        QVERIFY2(said.startsWith(start) && said.endsWith('.'), qPrintable(said));
        const QString reason = said.mid(start.size()).chopped(1);
        const QStringList systemWords = {QString::fromLocal8Bit(std::strerror(EACCES)),
                                         QString::fromLocal8Bit(std::strerror(EPERM)),
                                         QString::fromLocal8Bit(std::strerror(EROFS))};
        QVERIFY2(systemWords.contains(reason), qPrintable(reason));
        QFile::setPermissions(drive.filePath("read-only"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The desktop's own opener where no program opens files (no xdg-open): false with the reason,
    // and not a line on the console (which holds the engine's lines alone).
    void reportOpenerWithoutALauncherSaysWhyQuietly()
    {
        QTemporaryDir emptyPath;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyPath.path().toUtf8());
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { messages << m; });
        QtDialogProvider dialogs;
        QStringList answers;
        dialogs.openDocument(emptyPath.filePath("a.xml"), [&answers](const QString& why) { answers << why; });
        qInstallMessageHandler(previous);
        qputenv("PATH", path);
        QCOMPARE(answers, QStringList{"no program to open files with is installed (xdg-open was not found)"});
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    }

    // ---- closing during a scan -------------------------------------------------

    // Closing the window during a scan aborts the scan, and the window goes at once; the program
    // ends when the aborted scan has ended, or without it when its save goes on (on a large capture
    // the save of what was found takes long), saying so.
    void closingDuringABlockedScanEndsTheProcess_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArrayList>("out");  // the lines, in any order
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("the aborted scan ends")
            << "1" << 0 << QByteArrayList{"abort taken", "window closed", "aborted and closed"} << QByteArray();
        QTest::newRow("the aborted scan goes on saving")
            << "2" << 1 << QByteArrayList{"abort taken", "window closed"} << kNotAllSaved;
        // The real engine scanning a generated stream, held in the save of the file read to its
        // end until the window has gone.
        QTest::newRow("the engine saving a generated stream")
            << "3" << 0 << QByteArrayList{"window closed", "aborted and closed"} << QByteArray();
    }

    void closingDuringABlockedScanEndsTheProcess()
    {
        QFETCH(QString, mode);
        QFETCH(int, exitCode);
        QFETCH(QByteArrayList, out);
        QFETCH(QByteArray, err);
        // The child's documents folder is the test's: a child that ends without waiting for its
        // scan removes nothing.
        QTemporaryDir docs;
        const ChildRun run = runClosingChild(mode, docs.path());
        QVERIFY2(run.finished, "the program did not end after its window was closed during a scan");
        if (mode == "3" && run.exitCode == 1) {
            // A machine too busy to save the small stream before the program stops waiting ends
            // it the other way, which is as sound.
            QCOMPARE(run.lines, QByteArrayList{"window closed"});
            QVERIFY(run.err.contains(kNotAllSaved));
            return;
        }
        QCOMPARE(run.exitCode, exitCode);
        QByteArrayList lines = run.lines;
        std::sort(lines.begin(), lines.end());
        std::sort(out.begin(), out.end());
        QCOMPARE(lines, out);
        QVERIFY2(run.err.contains(err), "the child did not say why it ended");
    }

    // The window closed while the real engine saves a scan's results and the save does not end (a
    // slow drive): the program ends without it, and the temporary files of what it was writing
    // (the SI tree document of the input, for one) go with it; nothing but whole files is left.
    void closingDuringASaveLeavesNoTemporaryFile()
    {
        QTemporaryDir docs;
        const ChildRun run = runClosingChild(QStringLiteral("4"), docs.path());
        QVERIFY2(run.finished, "the program did not end after its window was closed during a save");
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains(kNotAllSaved));
        QCOMPARE(run.lines.size(), 2);
        QCOMPARE(run.lines[0], QByteArray("window closed"));
        // The save was cut between writing files and naming them.
        const QByteArray whileSaving = run.lines[1];
        QVERIFY2(whileSaving.startsWith("temporaries while saving: ") && whileSaving.mid(26).toInt() > 0,
                 whileSaving.constData());
        QCOMPARE(temporariesBelow(docs.path()), 0);
        QVERIFY(QFile::exists(docs.filePath("held.ts")));
    }
};

namespace {

// Tells when the window goes.
struct HideWatch final : QObject {
    std::function<void()> onHide;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            std::printf("window closed\n");
            std::fflush(stdout);
            if (onHide) {
                onHide();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The child of the closing tests with the real engine: a scan of a generated stream is held in its
// save, the window is closed then, and the engine goes on once the window has gone (mode 3), or is
// held for good, as by a drive that takes longer than the user waits (mode 4: the child says how
// many temporary files the save had made when the window went).
static int closeDuringARealScan(int argc, char** argv)
{
    const bool heldForGood = qgetenv("ORV_CLOSE_DURING_SCAN") == "4";
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    static HeldSave held;  // the engine keeps its views until the process ends
    static Engine* engine = nullptr;  // never freed, as engines are
    const QString docs = qEnvironmentVariable("ORV_CHILD_DOCUMENTS");
    DesktopEnvironment env;
    env.documentsFolder = docs;
    env.dialogs = &dialogs;
    env.engineFactory = [](SIViewManager* views) -> Orvane* {
        held.views = views;
        engine = new Engine(&held);
        return engine;
    };
    auto* window = new Form1(env);
    HideWatch watch;
    watch.onHide = [heldForGood, docs] {
        if (heldForGood) {
            std::printf("temporaries while saving: %d\n", temporariesBelow(docs));
            std::fflush(stdout);
        } else {
            held.go.raise();
        }
    };
    window->show();
    window->installEventFilter(&watch);
    window->pathBox()->setText(writeStream(docs + "/held.ts"));
    window->startScan();
    QTimer::singleShot(0, window, [window] {
        if (held.reached.waitFor(std::chrono::seconds(60))) {
            window->close();
        }
    });
    const int rc = app.exec();
    if (window->scanRunning() || window->wrapper().getLastScanType() != SCAN_ABORTED_WHILE_SAVING) {
        return 2;
    }
    std::printf("aborted and closed\n");
    std::fflush(stdout);
    delete window;
    return rc;
}

// The child process of the closing test: a window over a scan that blocks until aborted; the
// window is closed while it blocks and the process must end. Mode 2: after the abort the scan goes
// on for good, as a save that takes longer than the user waits.
static int closeDuringScan(int argc, char** argv)
{
    if (qgetenv("ORV_CLOSE_DURING_SCAN") == "3" || qgetenv("ORV_CLOSE_DURING_SCAN") == "4") {
        return closeDuringARealScan(argc, argv);
    }
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    const bool savesOn = qgetenv("ORV_CLOSE_DURING_SCAN") == "2";
    auto* engine = new FakeEngine;  // engines are never freed
    engine->script = [savesOn](FakeEngine& e, OrvaneScanEventListener& l) {
        post(l, false, false, false, false, 0, 20, 1, 0);
        e.waitForAbort();
        std::printf("abort taken\n");
        std::fflush(stdout);
        if (savesOn) {
            std::promise<void>().get_future().wait();
        }
        post(l, true, false, true, false, 0, 20, 1, 0);
        post(l, false, true, true, false, 1, 100, 1, 0);
        return 1;
    };
    DesktopEnvironment env;
    env.documentsFolder = qEnvironmentVariable("ORV_CHILD_DOCUMENTS");
    env.dialogs = &dialogs;
    env.engineFactory = [engine](SIViewManager*) -> Orvane* { return engine; };
    auto* window = new Form1(env);
    HideWatch watch;
    window->show();
    window->installEventFilter(&watch);
    window->pathBox()->setText("/streams/a.ts");
    window->startScan();
    QTimer::singleShot(200, window, [window] { window->close(); });
    const int rc = app.exec();
    if (window->scanRunning() || !engine->aborted()) {
        return 2;
    }
    std::printf("aborted and closed\n");
    std::fflush(stdout);
    delete window;
    return rc;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ORV_CLOSE_DURING_SCAN")) {
        return closeDuringScan(argc, argv);
    }
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindow_test.moc"
