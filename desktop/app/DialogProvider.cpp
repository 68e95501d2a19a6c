#include "desktop/app/DialogProvider.h"

#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

#include "desktop/histogram/HistogramDialog.h"

namespace orv {

QString QtDialogProvider::openFile(QWidget* parent, const QString& filter)
{
    // No name validation: the user may type any path; the engine checks it.
    QFileDialog dialog(parent);
    dialog.setNameFilter(filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

QString QtDialogProvider::chooseFolder(QWidget* parent, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, QString(), start);
}

namespace {

// What xdg-open's exit codes mean, in its manual's words put for a user.
QString openerExitMeaning(int code)
{
    switch (code) {
    case 1: return QStringLiteral(" (it did not understand its command line)");
    case 2: return QStringLiteral(" (the file does not exist)");
    case 3: return QStringLiteral(" (no program to open this type of file could be found)");
    case 4: return QStringLiteral(" (the program that opens it failed)");
    default: return {};
    }
}

} // namespace

QtDialogProvider::~QtDialogProvider()
{
    // An opener still running may be showing the file itself: it is left running, unwatched.
    for (QProcess* process : openers_) {
        process->disconnect();
    }
}

void QtDialogProvider::openDocument(const QString& path, std::function<void(const QString& why)> done)
{
    // The desktop's opener, with its output dropped: what it has to say would land on the
    // console, which holds the engine's lines alone. It is watched rather than started detached,
    // since only its exit code tells that no program could open the file.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        done(QStringLiteral("no program to open files with is installed (xdg-open was not found)"));
        return;
    }
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    openers_.push_back(process);
    // Called once: the connections go with the first answer.
    auto finish = [this, process, done](const QString& why) {
        std::erase(openers_, process);
        process->disconnect();
        process->deleteLater();
        done(why);
    };
    QObject::connect(process, &QProcess::finished, process, [opener, finish](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) {
            finish(QStringLiteral("%1 stopped abnormally").arg(opener));
        } else if (code != 0) {
            finish(QStringLiteral("%1 ended with exit code %2%3").arg(opener).arg(code).arg(openerExitMeaning(code)));
        } else {
            finish(QString());
        }
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, opener, finish](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            finish(QStringLiteral("%1 could not be started (%2)").arg(opener, process->errorString()));
        }
    });
    process->start();
}

void QtDialogProvider::showHistogram(const HistogramExportData& data, QWidget* parent)
{
    HistogramDialog dialog(data, parent);
    dialog.exec();
}

} // namespace orv
