// The program's command line: the options --help lists, a file named alone opened but not
// scanned, and the headless route run as a user runs it on a machine without a display (a scan
// of BBC News saved as a picture kept in the build tree, with nothing on the console but the
// engine's own lines), and failing, with a line that says why, when its window is closed before
// the picture is taken.

#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "FakeEngine.h"
#include "RecordingDialogs.h"
#include "SaveFolders.h"
#include "desktop/app/CommandLine.h"
#include "desktop/app/Form1.h"
#include "desktop/app/OrvaneSettings.h"
#include "engine/app/Engine.h"
#include "support/CaptureNames.h"

using namespace orv;
using orv::test::FakeEngine;
using orv::test::RecordingDialogs;

int headlessChild(int argc, char** argv);

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// The program's environment without any display, in a home folder of its own (so the settings
// are a new user's and the output lands there).
QProcessEnvironment headless(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end, in the folder given; a program that does not end is killed (exit
// code -1).
Run runToItsEnd(const QString& path, const QStringList& arguments, const QProcessEnvironment& env,
                const QString& folder = {})
{
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    program.start(path, arguments);
    Run run;
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = program.readAllStandardOutput();
    run.err = program.readAllStandardError();
    return run;
}

// The program runs in its home folder, where the engine's debug trace lands.
Run runProgram(const QStringList& arguments, const QProcessEnvironment& env)
{
    return runToItsEnd(QStringLiteral(ORV_DESKTOP_PROGRAM), arguments, env, env.value(QStringLiteral("HOME")));
}

// This program again as the child of a closing test: the headless route over a window whose
// close the mode names (headlessChild), with its documents folder and picture.
Run runHeadlessChild(const QString& mode, const QString& documents, const QString& picture)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_HEADLESS_CHILD"), mode);
    env.insert(QStringLiteral("ORV_CHILD_DOCUMENTS"), documents);
    env.insert(QStringLiteral("ORV_CHILD_PICTURE"), picture);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return runToItsEnd(QCoreApplication::applicationFilePath(), {}, env, documents);
}

// The lines of the program itself on stderr (Qt's own warnings aside).
QByteArrayList programLines(const QByteArray& err)
{
    QByteArrayList lines;
    for (const QByteArray& line : err.split('\n')) {
        if (line.startsWith("OrvaneDesk: ")) {
            lines << line;
        }
    }
    return lines;
}

// A small stream the engine takes: 100 null packets.
QString writeSmallStream(const QString& path)
{
    QByteArray packet(188, '\xFF');
    packet[0] = 0x47;
    packet[1] = 0x1F;
    packet[3] = 0x10;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(packet.repeated(100));
    return path;
}

// A home whose settings name `folder` as the save folder.
void writeSettings(const QTemporaryDir& home, const QString& folder)
{
    QDir(home.path()).mkpath(QStringLiteral("Documents/OrvaneDesk"));
    QFile file(home.filePath(QStringLiteral("Documents/OrvaneDesk/settings.xml")));
    file.open(QIODevice::WriteOnly);
    file.write(test::settingsWithSaveFolder(folder));
}

QString artefact(const QString& name)
{
    QDir().mkpath(QStringLiteral(ORV_TEST_ARTEFACTS));
    const QString picture = QStringLiteral(ORV_TEST_ARTEFACTS "/") + name;
    QFile::remove(picture);
    return picture;
}

void verifyOnlyEngineLines(const QByteArray& out)
{
    for (const QByteArray& line : out.split('\n')) {
        QVERIFY2(line.isEmpty() || line.startsWith("orvane: "), line.constData());
    }
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("screenshot");
        QTest::addColumn<QString>("error");  // part of it; empty when none
        const QString here = QDir::currentPath();
        QTest::newRow("nothing") << QStringList{} << "" << "" << "" << "";
        QTest::newRow("a file alone is opened") << QStringList{"a.ts"} << here + "/a.ts" << "" << "" << "";
        QTest::newRow("--scan") << QStringList{"--scan", "/s/a.ts"} << "" << "/s/a.ts" << "" << "";
        QTest::newRow("--scan= and a picture")
            << QStringList{"--scan=/s/a.ts", "--screenshot", "w.png"} << "" << "/s/a.ts" << "w.png" << "";
        QTest::newRow("a picture without a scan") << QStringList{"a.ts", "--screenshot", "w.png"} << here + "/a.ts"
                                                  << "" << "w.png" << "--screenshot needs --scan";
        QTest::newRow("two files") << QStringList{"a.ts", "b.ts"} << "" << "" << "" << "One file at a time";
        QTest::newRow("a file and --scan") << QStringList{"a.ts", "--scan", "b.ts"} << "" << "" << ""
                                           << "One file at a time";
        QTest::newRow("unknown option") << QStringList{"--scna", "a.ts"} << "" << "" << "" << "scna";
        QTest::newRow("a file named like an option") << QStringList{"--", "--scan"} << here + "/--scan" << ""
                                                     << "" << "";
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, open);
        QFETCH(QString, scan);
        QFETCH(QString, screenshot);
        QFETCH(QString, error);
        const DeskOptions o = parseDeskOptions(QStringList{"OrvaneDesk"} + arguments);
        QVERIFY2(error.isEmpty() ? o.error.isEmpty() : o.error.contains(error), qPrintable(o.error));
        if (!error.isEmpty()) {
            return;
        }
        QCOMPARE(o.openFile, open);
        QCOMPARE(o.scanFile, scan);
        QCOMPARE(o.screenshot, screenshot);
        QVERIFY(!asksForHelp(QStringList{"OrvaneDesk"} + arguments));
    }

    // A file named alone is in the window, ready for Scan; --scan scans it.
    void aFileAloneIsOpenedNotScanned()
    {
        QTemporaryDir docs;
        RecordingDialogs dialogs;
        static FakeEngine engine;  // engines are never freed
        DesktopEnvironment env;
        env.documentsFolder = docs.path();
        env.dialogs = &dialogs;
        env.engineFactory = [](SIViewManager*) -> Orvane* { return &engine; };
        env.quitOnClose = false;
        Form1 window(env);
        engine.clearCalls();
        applyDeskOptions(window, parseDeskOptions({"OrvaneDesk", "/streams/a.ts"}));
        QTest::qWait(50);
        QCOMPARE(window.pathBox()->text(), QStringLiteral("/streams/a.ts"));
        QCOMPARE(window.panelState(), Form1::PanelState::AtRest);
        QVERIFY(engine.calls().empty());

        QSignalSpy ended(&window, &Form1::scanEnded);
        applyDeskOptions(window, parseDeskOptions({"OrvaneDesk", "--scan", "/streams/b.ts"}));
        QVERIFY(ended.wait(10000));
        QCOMPARE(window.pathBox()->text(), QStringLiteral("/streams/b.ts"));
        const auto calls = engine.calls();
        QVERIFY(std::find(calls.begin(), calls.end(), "addInputFile(/streams/b.ts)") != calls.end());
        QVERIFY(std::find(calls.begin(), calls.end(), "doScan()") != calls.end());
    }

    void helpListsTheOptionsWithoutADisplay()
    {
        QTemporaryDir home;
        for (const char* help : {"--help", "-h"}) {
            const Run run = runProgram({QString::fromLatin1(help)}, headless(home.path()));
            QCOMPARE(run.exitCode, 0);
            for (const char* line : {"Usage: OrvaneDesk [options] [file]", "--scan <file>", "--screenshot <png>",
                                     "scanned only with", "-h, --help"}) {
                QVERIFY2(run.out.contains(line), line);
            }
        }
        const Run wrong = runProgram({"--screenshot", "w.png"}, headless(home.path()));
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY(wrong.err.contains("--screenshot needs --scan"));
    }

    // The main window after a scan of BBC News with a new user's settings, as the headless route
    // saves it: kept in the build tree for a reviewer to look at. The console holds only the
    // engine's own progress lines, never a value of the SI tree.
    void headlessScanSavesTheWindow()
    {
        const QString stream = QString::fromStdString(orv::test::capturePath("test-206.1.ts"));
        if (!QFile::exists(stream)) {
            QSKIP("the developers' captures are not here");
        }
        QDir().mkpath(QStringLiteral(ORV_TEST_ARTEFACTS));
        const QString picture = QStringLiteral(ORV_TEST_ARTEFACTS "/main-window-test-206.1.png");
        QFile::remove(picture);
        QTemporaryDir home;
        const Run run = runProgram({"--scan", stream, "--screenshot", picture}, headless(home.path()));
        QVERIFY2(run.exitCode == 0, run.err.constData());

        const QImage image(picture);
        QVERIFY2(!image.isNull(), qPrintable(picture));
        QVERIFY(image.width() >= 760 && image.height() >= 535);
        qInfo("The main window after the scan: %s", qPrintable(picture));
        QVERIFY(QFile::exists(home.filePath("Documents/OrvaneDesk/si/test-206.1.ts.xml")));

        const QList<QByteArray> lines = run.out.split('\n');
        QVERIFY(lines.contains("orvane: Input : " + QFileInfo(stream).absoluteFilePath().toUtf8()));
        QVERIFY(lines.contains("orvane: Saving Reports..."));
        verifyOnlyEngineLines(run.out);
    }

    // The headless route with a save folder that cannot take the output: the scan is refused, the
    // program fails, and its picture is the scanner panel saying why (kept for a reviewer).
    void headlessScanIntoAnUnusableSaveFolderFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("missing") << "missing";
        QTest::newRow("writable") << "writable";
    }

    void headlessScanIntoAnUnusableSaveFolderFails()
    {
        QFETCH(QString, kind);
        QTemporaryDir home;
        QTemporaryDir drive;
        QString folder = drive.filePath(QStringLiteral("save"));
        if (kind == "read-only") {
            folder = test::unwritableFolder(drive);
        } else if (kind == "writable") {
            QDir().mkpath(folder);
        }
        writeSettings(home, folder);
        const QString stream = writeSmallStream(drive.filePath(QStringLiteral("small.ts")));
        const QString picture = artefact(QStringLiteral("save-folder-%1.png").arg(kind));
        const Run run = runProgram({"--scan", stream, "--screenshot", picture}, headless(home.path()));
        QCOMPARE(run.exitCode, kind == "writable" ? 0 : 1);
        QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
        QCOMPARE(QFile::exists(folder + QStringLiteral("/si/small.ts.xml")), kind == "writable");
        QVERIFY(!QDir(home.filePath(QStringLiteral("Documents/OrvaneDesk/si"))).exists());
        verifyOnlyEngineLines(run.out);
        QFile::setPermissions(drive.filePath(QStringLiteral("read-only")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The program as a user starts it with settings it cannot read whole (kept beside, and the
    // defaults scan), with one value it cannot read (the others, the save folder among them,
    // stay), and with a relative save folder (refused, nothing made below the folder the program
    // was started in).
    void headlessScanWithSettingsThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("settings");  // %1: a save folder that can be written
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reportIn");     // "save", "default" or "" for none
        QTest::addColumn<bool>("kept");
        QTest::newRow("not whole") << QByteArray("<OrvaneSettings><outputPath>%1</outputPath") << 0 << "default"
                                   << true;
        QTest::newRow("one bad value") << QByteArray("<OrvaneSettings><scanTeletext>99999999999999999999999999999999"
                                                     "</scanTeletext><outputPath>%1</outputPath></OrvaneSettings>")
                                       << 0 << "save" << false;
        QTest::newRow("relative") << QByteArray("<OrvaneSettings><outputPath>relout</outputPath></OrvaneSettings>")
                                  << 1 << "" << false;
    }

    void headlessScanWithSettingsThatCannotBeRead()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, exitCode);
        QFETCH(QString, reportIn);
        QFETCH(bool, kept);
        QTemporaryDir home;
        QTemporaryDir drive;
        const QString save = drive.filePath(QStringLiteral("save"));
        QDir().mkpath(save);
        QDir(home.path()).mkpath(QStringLiteral("relout"));
        const QString folder = home.filePath(QStringLiteral("Documents/OrvaneDesk"));
        QDir().mkpath(folder);
        settings.replace("%1", save.toUtf8());
        {
            QFile file(folder + QStringLiteral("/settings.xml"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        const QString stream = writeSmallStream(drive.filePath(QStringLiteral("small.ts")));
        const QString picture = artefact(QStringLiteral("settings-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        const Run run = runProgram({"--scan", stream, "--screenshot", picture}, headless(home.path()));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(QFile::exists(save + QStringLiteral("/si/small.ts.xml")), reportIn == "save");
        QCOMPARE(QFile::exists(folder + QStringLiteral("/si/small.ts.xml")), reportIn == "default");
        QVERIFY(QDir(home.filePath(QStringLiteral("relout"))).isEmpty());
        QFile keptFile(folder + QStringLiteral("/settings.xml.unreadable"));
        QCOMPARE(keptFile.exists(), kept);
        if (kept) {
            QVERIFY(keptFile.open(QIODevice::ReadOnly));
            QCOMPARE(keptFile.readAll(), settings);
        }
        // What the program keeps now is read whole.
        QFile now(folder + QStringLiteral("/settings.xml"));
        QVERIFY(now.open(QIODevice::ReadOnly));
        OrvaneSettings read(home.filePath(QStringLiteral("Documents")));
        QString error;
        QStringList unreadable;
        QVERIFY2(read.fromXml(now.readAll(), &error, &unreadable), qPrintable(error));
        QVERIFY(unreadable.isEmpty());
        QCOMPARE(read.outputPath, reportIn == "default" ? folder : exitCode == 1 ? QStringLiteral("relout") : save);
        QVERIFY(!read.scanTeletext);
        verifyOnlyEngineLines(run.out);
    }

    // The headless route given a file it refuses at Scan, before any scan begins (missing, empty,
    // not named as a transport stream): the program fails with one line on stderr that says why the
    // file was refused, in the words its picture shows, and writes nothing into the save folder.
    void aHeadlessRunOfARefusedFileSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");  // the file's size; -1: there is none
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.ts" << -1 << "The file was not scanned: missing.ts does not exist.";
        QTest::newRow("empty") << "empty.ts" << 0 << "The file was not scanned: empty.ts is empty.";
        QTest::newRow("a folder") << "folder.ts" << -2 << "The file was not scanned: folder.ts is not a file.";
    }

    void aHeadlessRunOfARefusedFileSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QFETCH(QString, reason);
        QTemporaryDir home;
        QTemporaryDir drive;
        const QString save = drive.filePath(QStringLiteral("save"));
        QDir().mkpath(save);
        writeSettings(home, save);
        const QString input = drive.filePath(name);
        if (bytes == -2) {
            QDir().mkpath(input);
        } else if (bytes >= 0) {
            QFile file(input);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, '\x47'));
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString picture = artefact(QStringLiteral("refused-%1.png").arg(tag));
        const Run run = runProgram({"--scan", input, "--screenshot", picture}, headless(home.path()));
        QCOMPARE(run.exitCode, 1);
        const QByteArray line = QStringLiteral("OrvaneDesk: file refused: %1 The picture %2 shows why.")
                                    .arg(reason, picture)
                                    .toUtf8();
        QCOMPARE(programLines(run.err), QByteArrayList{line});
        QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
        // The window makes the save folder's folders when it opens; the refused file adds nothing.
        QDirIterator written(save, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
        QStringList entries;
        while (written.hasNext()) {
            entries << QDir(save).relativeFilePath(written.next());
        }
        entries.sort();
        QCOMPARE(entries, (QStringList{"demultiplexed", "report", "si"}));
        verifyOnlyEngineLines(run.out);
    }

    // The same route over the engine itself, on an output drive with 100 MiB free: the engine
    // refuses the scan for low space, and the route fails with the panel's red reason in its
    // picture, counting no stream as scanned.
    void headlessScanOnALowDriveFails()
    {
        QTemporaryDir docs;
        RecordingDialogs dialogs;
        DesktopEnvironment env;
        env.documentsFolder = docs.path();
        env.dialogs = &dialogs;
        env.engineFactory = [](SIViewManager* views) -> Orvane* {
            EngineOptions options;
            options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{100} << 20); };
            return new Engine(views, options);  // engines are never freed
        };
        env.quitOnClose = false;
        Form1 window(env);
        window.show();
        const QString stream = writeSmallStream(docs.filePath(QStringLiteral("small.ts")));
        const QString picture = artefact(QStringLiteral("low-space.png"));
        QString title;
        QString counted;
        connect(&window, &Form1::scanEnded, this, [&] {
            title = window.findChild<QLabel*>("labelCurrentlyScanning")->text();
            counted = window.findChild<QLabel*>("labelTransportStreamsScanned")->text();
        });
        applyDeskOptions(window, parseDeskOptions({"OrvaneDesk", "--scan", stream, "--screenshot", picture}));
        QCOMPARE(QCoreApplication::exec(), 1);
        QCOMPARE(title, QStringLiteral("Aborted - low space on drive!"));
        QCOMPARE(counted, QStringLiteral("Transport streams scanned: 0 out of 1"));
        QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
        QVERIFY(!QFile::exists(docs.filePath(QStringLiteral("OrvaneDesk/si/small.ts.xml"))));
    }

    // The headless route whose window is closed before its picture is taken: during the scan
    // (which the close aborts, however soon the aborted scan ends: also a real scan the close stops
    // while its claim waits for a folder another program holds), during the save of its results,
    // after the scan, or while the window settles; or whose picture cannot be written. The program
    // fails with one line on stderr that says which; closed at no time, it succeeds and says nothing.
    void aHeadlessRunWithoutItsPictureFailsSayingWhy_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("line");  // the program's one line on stderr; empty: none
        QTest::newRow("closed while the file is read")
            << "reading" << 1
            << QByteArray("OrvaneDesk: scan aborted: the window was closed during the scan; no picture was saved.");
        QTest::newRow("closed while the engine's claim waits for a folder")
            << "claim" << 1
            << QByteArray("OrvaneDesk: scan aborted: the window was closed during the scan; no picture was saved.");
        QTest::newRow("closed while the results are saved")
            << "saving" << 1
            << QByteArray("OrvaneDesk: scan aborted while its results were saved: the window was closed; no picture "
                          "was saved.");
        QTest::newRow("closed once the results were saved")
            << "saved" << 1 << QByteArray("OrvaneDesk: picture not saved: the window was closed during the scan.");
        QTest::newRow("closed while the window settles")
            << "settling" << 1
            << QByteArray("OrvaneDesk: picture not saved: the window was closed before it was taken.");
        QTest::newRow("a picture that cannot be written")
            << "unwritable" << 1 << QByteArray("OrvaneDesk: picture not saved: %1 could not be written.");
        QTest::newRow("not closed") << "whole" << 0 << QByteArray();
    }

    void aHeadlessRunWithoutItsPictureFailsSayingWhy()
    {
        QFETCH(QString, mode);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, line);
        QTemporaryDir docs;
        const QString picture = mode == "unwritable" ? docs.filePath(QStringLiteral("no-such-folder/w.png"))
                                                     : docs.filePath(QStringLiteral("w.png"));
        const Run run = runHeadlessChild(mode, docs.path(), picture);
        QCOMPARE(run.exitCode, exitCode);
        line.replace("%1", picture.toUtf8());
        QCOMPARE(programLines(run.err), line.isEmpty() ? QByteArrayList{} : QByteArrayList{line});
        QCOMPARE(QFile::exists(picture), exitCode == 0);
        if (mode == "claim") {
            // The engine's scan, stopped before it began, wrote nothing.
            QCOMPARE(QDir(docs.filePath(QStringLiteral("OrvaneDesk/si"))).entryList(QDir::Files), QStringList{});
            QVERIFY(!QFile::exists(docs.filePath(QStringLiteral("OrvaneDesk/demultiplexed/small.ts"))));
        }
    }
};

namespace {

// An engine's scan as the FakeEngine scripts it: the reading (60 %), then, from the stage on, the
// save (once the input ended by itself) and the input counted as done once it is saved; the window
// is closed at the stage; the close aborts the scan, which then ends at once.
FakeEngine::Script closingScript(int stage, Form1** window)
{
    return [stage, window](FakeEngine& e, OrvaneScanEventListener& l) {
        const auto post = [&l](bool saving, bool finished, bool aborted, int done, int percent) {
            l.postEvent(saving, finished, aborted, false, done, 1, "a.ts", percent, 4, 0, nullptr);
        };
        post(false, false, false, 0, 60);
        if (stage >= 1) {
            post(false, false, false, 0, 100);
            post(true, false, false, 0, 100);
        }
        if (stage >= 2) {
            post(true, false, false, 1, 100);
        }
        if (stage >= 3) {
            // Not closed: the scan completes.
            post(false, true, false, 1, 100);
            return 1;
        }
        QMetaObject::invokeMethod(*window, [w = *window] { w->close(); }, Qt::QueuedConnection);
        e.waitForAbort();
        if (stage == 1) {
            post(true, false, true, 1, 100);
        }
        post(false, true, true, 1, stage == 0 ? 60 : 100);
        return 1;
    };
}

} // namespace

// The child of the closing tests: the program's headless route as main() runs it (the window,
// the options, the event loop's status), over a scripted engine or the real one, its window closed
// at the moment the mode names.
int headlessChild(int argc, char** argv)
{
    const QByteArray mode = qgetenv("ORV_HEADLESS_CHILD");
    const QString docs = qEnvironmentVariable("ORV_CHILD_DOCUMENTS");
    QApplication app(argc, argv);
    static RecordingDialogs dialogs;
    static Form1* window = nullptr;
    DesktopEnvironment env;
    env.documentsFolder = docs;
    env.dialogs = &dialogs;
    QString stream = QStringLiteral("/streams/a.ts");
    if (mode == "claim") {
        // The real engine; another program holds the SI folder alone, and the window is closed
        // while the scan's claim waits for it.
        env.engineFactory = [](SIViewManager* views) -> Orvane* {
            EngineOptions options;
            options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
            options.folderClaim.waiting = [](const std::string&) {
                QMetaObject::invokeMethod(window, [] { window->close(); }, Qt::QueuedConnection);
            };
            return new Engine(views, options);  // engines are never freed
        };
        stream = writeSmallStream(docs + QStringLiteral("/small.ts"));
    } else {
        auto* engine = new FakeEngine;  // engines are never freed
        const int stage = mode == "reading" ? 0 : mode == "saving" ? 1 : mode == "saved" ? 2 : 3;
        engine->script = closingScript(stage, &window);
        env.engineFactory = [engine](SIViewManager*) -> Orvane* { return engine; };
    }
    window = new Form1(env);
    window->show();
    int held = -1;
    if (mode == "claim") {
        const QString folder = window->saveFolderPath() + QStringLiteral("/si");
        QDir().mkpath(folder);
        const QByteArray si = QFile::encodeName(folder);
        held = ::open(si.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (held < 0 || ::flock(held, LOCK_EX) != 0) {
            return 3;
        }
    }
    applyDeskOptions(*window, parseDeskOptions({"OrvaneDesk", "--scan", stream, "--screenshot",
                                                qEnvironmentVariable("ORV_CHILD_PICTURE")}));
    if (mode == "settling") {
        // Closed as soon as the scan has ended, before the window has settled for its picture.
        QObject::connect(window, &Form1::scanEnded, window, [] { window->close(); }, Qt::QueuedConnection);
    }
    return app.exec();
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ORV_HEADLESS_CHILD")) {
        return headlessChild(argc, argv);
    }
    QApplication app(argc, argv);
    CommandLineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommandLine_test.moc"
