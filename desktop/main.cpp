// OrvaneDesk: the desktop program over the analysis engine. `OrvaneDesk --help` lists the
// options (desktop/app/CommandLine.h).

#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "desktop/app/CommandLine.h"
#include "desktop/app/Form1.h"

namespace {

QStringList rawArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// A display the window can be shown on; without one Qt cannot start its default platform.
bool hasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    // The help and the headless route work without a display: both are decided before Qt starts.
    const QStringList raw = rawArguments(argc, argv);
    if (orv::asksForHelp(raw)) {
        std::fputs(qPrintable(orv::deskHelpText()), stdout);
        return 0;
    }
    if (orv::asksForScreenshot(raw) && !hasDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneDesk"));
    // QApplication has taken its own options (-platform and the like) out of the arguments.
    const orv::DeskOptions options = orv::parseDeskOptions(QApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "OrvaneDesk: %s\n\n%s", qPrintable(options.error), qPrintable(orv::deskHelpText()));
        return 2;
    }

    // The window and the engine it drives live until the process ends.
    auto* window = new orv::Form1;
    window->show();
    orv::applyDeskOptions(*window, options);
    return app.exec();
}
