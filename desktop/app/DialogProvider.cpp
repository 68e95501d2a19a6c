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

bool QtDialogProvider::openDocument(const QString& path, QString& why)
{
    // The desktop's opener, started apart from this program with its output dropped: what it has
    // to say would land on the console, which holds the engine's lines alone.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        why = QStringLiteral("no program to open files with is installed (xdg-open was not found)");
        return false;
    }
    QProcess process;
    process.setProgram(opener);
    process.setArguments({path});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        why = QStringLiteral("%1 could not be started (%2)").arg(opener, process.errorString());
        return false;
    }
    return true;
}

void QtDialogProvider::showHistogram(const HistogramExportData& data, QWidget* parent)
{
    HistogramDialog dialog(data, parent);
    dialog.exec();
}

} // namespace orv
