/*
 * Turns the engine's extension list into dialog filters and sentence text, and words the reason
 * for a refusal. All three functions read kInputFileExtensions, so a new extension reaches the
 * dialog, the wording and the check together. whyInputRefused returns the first reason that fits
 * and has text even for a good file, so call it only after a refusal.
 */
#include "desktop/app/InputCheck.h"

#include <QFileInfo>
#include <QStringList>

#include "orvane/InputFiles.h"

namespace orv {

QString inputFileDialogFilter()
{
    QStringList patterns;
    for (const char* extension : kInputFileExtensions) {
        // Name filters can be case-sensitive, so .ts yields both *.ts and *.TS.
        patterns << QStringLiteral("*") + QString::fromLatin1(extension);
        patterns << QStringLiteral("*") + QString::fromLatin1(extension).toUpper();
    }
    return QStringLiteral("Transport streams (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

QString inputExtensionsText()
{
    QStringList names;
    for (const char* extension : kInputFileExtensions) {
        names << QString::fromLatin1(extension);
    }
    // takeLast needs a non-empty list; splitting off the last name lets "and" replace the final
    // comma.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString whyInputRefused(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    // The engine takes the path as UTF-8 bytes.
    const qsizetype bytes = path.toUtf8().size();
    // Checked before the disk is consulted; a path of exactly kMaxInputPathBytes still passes.
    if (bytes > static_cast<qsizetype>(kMaxInputPathBytes)) {
        return QStringLiteral("The file was not scanned: its path is %1 bytes long, and Orvane takes paths of at most "
                              "%2 bytes. Move or rename the file so that its path is shorter.")
            .arg(bytes)
            .arg(kMaxInputPathBytes);
    }
    if (!info.exists()) {
        return QStringLiteral("The file was not scanned: %1 does not exist.").arg(name);
    }
    if (!info.isFile()) {
        return QStringLiteral("The file was not scanned: %1 is not a file.").arg(name);
    }
    // size() is also 0 for a missing file, so the existence test has to come first.
    if (info.size() == 0) {
        return QStringLiteral("The file was not scanned: %1 is empty.").arg(name);
    }
    bool known = false;
    for (const char* extension : kInputFileExtensions) {
        known = known || path.endsWith(QString::fromLatin1(extension), Qt::CaseInsensitive);
    }
    if (!known) {
        return QStringLiteral("The file was not scanned: Orvane reads transport stream files ending in %1, and %2 "
                              "does not.")
            .arg(inputExtensionsText(), name);
    }
    if (!info.isReadable()) {
        return QStringLiteral("The file was not scanned: %1 cannot be read.").arg(name);
    }
    return QStringLiteral("The file was not scanned: Orvane could not take %1 as its input.").arg(name);
}

} // namespace orv
