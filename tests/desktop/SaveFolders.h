#pragma once

// Save folders the engine's output cannot go into, made inside a test's own temporary folder.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace orv::test {

// A folder that exists and cannot be written: one made read-only in `dir`, or, where that does not
// stop a write (root passes over permissions), /sys, where no one can make a file.
inline QString unwritableFolder(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("read-only"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly)) {
        return folder;
    }
    probe.close();
    probe.remove();
    return QStringLiteral("/sys");
}

// A save folder whose "si" folder is a file, so that it cannot be made.
inline QString folderWithFileForSi(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("si-is-a-file"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/si"));
    file.open(QIODevice::WriteOnly);
    return folder;
}

// The settings file of a new user whose save folder is `folder`.
inline QByteArray settingsWithSaveFolder(const QString& folder)
{
    return "<OrvaneSettings><outputPath>" + folder.toHtmlEscaped().toUtf8() + "</outputPath></OrvaneSettings>";
}

} // namespace orv::test
