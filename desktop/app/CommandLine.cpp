#include "desktop/app/CommandLine.h"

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
                       "(exit 1, with the scanner panel saying why, when the scan was refused or aborted). Without "
                       "a display the window is drawn off screen."),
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

// Saves the window as the picture and ends the event loop with the outcome.
void saveAndQuit(Form1& window, const QString& picture, bool scanned)
{
    const bool saved = window.grab().save(picture, "PNG");
    window.close();
    QCoreApplication::exit(saved && scanned ? 0 : 1);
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
    if (!picture.isEmpty()) {
        QObject::connect(w, &Form1::scanEnded, w, [w, picture] {
            // A scan that read its input to the end shows its results; any other end (aborted,
            // refused for the save folder or low space, not started) keeps the scanner panel,
            // which says why, and fails.
            const bool completed = w->lastScanCompleted();
            if (completed) {
                w->done();
            }
            QTimer::singleShot(kSettleMs, w, [w, picture, completed] { saveAndQuit(*w, picture, completed); });
        });
    }
    QTimer::singleShot(0, w, [w, file, picture] {
        w->pathBox()->setText(file);
        w->startScan();
        if (!w->scanRunning() && !picture.isEmpty()) {
            // Refused: no scan will end, so the picture shows why at once.
            QTimer::singleShot(kSettleMs, w, [w, picture] { saveAndQuit(*w, picture, false); });
        }
    });
}

} // namespace orv
