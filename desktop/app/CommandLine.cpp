#include "desktop/app/CommandLine.h"

#include <cstdio>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include "desktop/app/Form1.h"
#include "desktop/app/InputCheck.h"

namespace orv {

namespace {

// How long the window settles (layouts, column widths) after Done before it is grabbed.
constexpr int kSettleMs = 500;

// The options, in the order --help lists them.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this text and quit.")};
    QCommandLineOption scan{QStringLiteral("scan"),
                            QStringLiteral("Open the file and scan it once the window is up."), QStringLiteral("file")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("With --scan: after the scan, press Done, save the window as this PNG picture and quit "
                       "(exit 1, with the scanner panel saying why, when the scan was refused or aborted; exit 1 "
                       "also when the window was closed before the picture was taken; each with a line on stderr). "
                       "Without a display the window is drawn off screen."),
        QStringLiteral("png")};

    void addTo(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("Orvane Desk: scans an MPEG-2 transport stream file (%1) and shows its SI tables, result "
                           "lists and violations.")
                .arg(inputExtensionsText()));
        parser.addOption(help);
        parser.addOption(scan);
        parser.addOption(screenshot);
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("A transport stream file to open; it is scanned only with --scan."),
                                     QStringLiteral("[file]"));
    }
};

bool hasOption(const QStringList& arguments, const QStringList& names)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            return false;  // what follows are file names
        }
        for (const QString& name : names) {
            if (argument == name || argument.startsWith(name + QLatin1Char('='))) {
                return true;
            }
        }
    }
    return false;
}

QString absolute(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// A line on the console that says why the headless route fails.
void sayWhy(const QString& why)
{
    std::fprintf(stderr, "OrvaneDesk: %s\n", qPrintable(why));
    std::fflush(stderr);
}

// Saves the window as the picture and ends the event loop with the outcome: 0 only when the scan
// read its file to the end and the picture was saved, and a line that says why otherwise.
void saveAndQuit(Form1& window, const QString& picture, bool scanned)
{
    const bool saved = window.grab().save(picture, "PNG");
    if (!saved) {
        sayWhy(QStringLiteral("picture not saved: %1 could not be written.").arg(picture));
    } else if (!scanned && !window.inputRefusedBecause().isEmpty()) {
        // Refused before any scan began: the scanner panel was never shown, and its title says nothing.
        sayWhy(QStringLiteral("file refused: %1 The picture %2 shows why.").arg(window.inputRefusedBecause(), picture));
    } else if (!scanned) {
        sayWhy(QStringLiteral("the file was not scanned to its end (%1); the picture %2 shows why.")
                   .arg(window.scanTitle(), picture));
    }
    const int status = saved && scanned ? 0 : 1;
    window.setExitStatus(status);
    window.close();
    QCoreApplication::exit(status);
}

// Why the window closed before its picture was taken: the scan it aborted, or the picture alone.
QString whyClosedEarly(Form1& window)
{
    if (window.closedDuringScan()) {
        switch (window.wrapper().getLastScanType()) {
        case SCAN_ABORTED_BY_USER:
            return QStringLiteral("scan aborted: the window was closed during the scan; no picture was saved.");
        case SCAN_ABORTED_WHILE_SAVING:
            return QStringLiteral("scan aborted while its results were saved: the window was closed; no picture "
                                  "was saved.");
        default:
            return QStringLiteral("picture not saved: the window was closed during the scan.");
        }
    }
    return QStringLiteral("picture not saved: the window was closed before it was taken.");
}

} // namespace

DeskOptions parseDeskOptions(const QStringList& arguments)
{
    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    DeskOptions out;
    if (!parser.parse(arguments)) {
        out.error = parser.errorText();
        return out;
    }
    out.help = parser.isSet(options.help);
    out.scanFile = absolute(parser.value(options.scan));
    out.screenshot = parser.value(options.screenshot);
    const QStringList files = parser.positionalArguments();
    const qsizetype named = files.size() + (out.scanFile.isEmpty() ? 0 : 1);
    if (named > 1) {
        out.error = QStringLiteral("One file at a time: %1 were named.").arg(named);
        out.scanFile.clear();
    } else if (!files.isEmpty()) {
        out.openFile = absolute(files.front());
    }
    if (out.error.isEmpty() && !out.screenshot.isEmpty() && out.scanFile.isEmpty()) {
        out.error = QStringLiteral("--screenshot needs --scan: the picture is taken after a scan.");
    }
    return out;
}

QString deskHelpText()
{
    QCommandLineParser parser;
    Options().addTo(parser);
    // Without an application the parser does not know the program's name.
    return parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("OrvaneDesk"));
}

bool asksForHelp(const QStringList& arguments)
{
    return hasOption(arguments, {QStringLiteral("-h"), QStringLiteral("--help")});
}

bool asksForScreenshot(const QStringList& arguments)
{
    return hasOption(arguments, {QStringLiteral("--screenshot")});
}

void applyDeskOptions(Form1& window, const DeskOptions& options)
{
    if (options.scanFile.isEmpty()) {
        if (!options.openFile.isEmpty()) {
            window.pathBox()->setText(options.openFile);
        }
        return;
    }
    Form1* const w = &window;
    const QString file = options.scanFile;
    const QString picture = options.screenshot;
    // Set once the route has ended, with its picture or without it: the program ends only once.
    auto ended = std::make_shared<bool>(false);
    const auto saveOnce = [w, picture, ended](bool scanned) {
        if (!*ended) {
            *ended = true;
            saveAndQuit(*w, picture, scanned);
        }
    };
    if (!picture.isEmpty()) {
        QObject::connect(w, &Form1::scanEnded, w, [w, saveOnce] {
            // A scan that read its input to the end shows its results; any other end (aborted,
            // refused for the save folder or low space, not started) keeps the scanner panel,
            // which says why, and fails.
            const bool completed = w->lastScanCompleted();
            if (completed) {
                w->done();
            }
            QTimer::singleShot(kSettleMs, w, [saveOnce, completed] { saveOnce(completed); });
        });
        // The window closed before the picture was taken (during the scan, which the close
        // aborted, or while the window settled): the program fails, however soon the scan ended.
        QObject::connect(w, &Form1::closing, w, [w, ended] {
            if (!*ended) {
                *ended = true;
                sayWhy(whyClosedEarly(*w));
                w->setExitStatus(1);
            }
        });
    }
    QTimer::singleShot(0, w, [w, file, picture, saveOnce] {
        w->pathBox()->setText(file);
        w->startScan();
        if (!w->scanRunning() && !picture.isEmpty()) {
            // Refused: no scan will end, so the picture shows why at once.
            QTimer::singleShot(kSettleMs, w, [saveOnce] { saveOnce(false); });
        }
    });
}

} // namespace orv
