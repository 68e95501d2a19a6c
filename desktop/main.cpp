// OrvaneDesk: the desktop program over the analysis engine.
//
// Options, for scripted runs:
//   --scan FILE         start a scan of FILE once the window is up
//   --screenshot PNG    with --scan: after the scan, press Done, save the window as PNG and quit

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "desktop/app/Form1.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneDesk"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption scanOption(QStringLiteral("scan"), QStringLiteral("Scan this file at start."),
                                        QStringLiteral("file"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("After the scan, save the window as this PNG and quit."),
                                        QStringLiteral("png"));
    parser.addOption(scanOption);
    parser.addOption(shotOption);
    parser.process(app);

    // The window and the engine it drives live until the process ends.
    auto* window = new orv::Form1;
    window->show();

    if (parser.isSet(scanOption)) {
        const QString file = parser.value(scanOption);
        const QString shot = parser.value(shotOption);
        QTimer::singleShot(0, window, [window, file] {
            window->pathBox()->setText(file);
            window->startScan();
        });
        if (!shot.isEmpty()) {
            QObject::connect(window, &orv::Form1::scanEnded, window, [window, shot] {
                window->done();
                // Let the window settle (layouts, column widths) before it is grabbed.
                QTimer::singleShot(500, window, [window, shot] {
                    const bool saved = window->grab().save(shot, "PNG");
                    window->close();
                    QCoreApplication::exit(saved ? 0 : 1);
                });
            });
        }
    }
    return app.exec();
}
