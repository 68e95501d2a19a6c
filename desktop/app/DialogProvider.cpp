#include "desktop/app/DialogProvider.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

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

bool QtDialogProvider::openDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDialogProvider::showHistogram(const HistogramExportData& data, QWidget* parent)
{
    HistogramDialog dialog(data, parent);
    dialog.exec();
}

} // namespace orv
