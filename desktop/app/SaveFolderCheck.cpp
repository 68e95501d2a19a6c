#include "desktop/app/SaveFolderCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>

namespace orv {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates and removes a file in the folder: the one test that answers for every reason a write
// can fail (permissions, a read-only mount, a full inode table), and for root as for anyone.
int writeProbe(const QString& folder)
{
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".orvane-write-check-XXXXXX")));
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    ::unlink(name.constData());
    return 0;
}

// The error of a look at the folder (0 when it is there), with what is there in status.
int lookAt(const QByteArray& path, struct stat& status)
{
    return ::stat(path.constData(), &status) == 0 ? 0 : errno;
}

// Why the folder cannot be written into, made first when `make` is set; empty when it can.
QString folderProblem(const QString& folder, const QString& what, bool make)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat status {};
    int error = lookAt(path, status);
    if (error == ENOENT && make) {
        if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
            return QStringLiteral("%1 %2 cannot be made (%3)").arg(what, folder, systemText(errno));
        }
        // Made here, or by someone else between the look and the making (the engine, another
        // check of the same folder): what is there now is judged like a folder found there.
        error = lookAt(path, status);
    }
    if (error != 0) {
        return error == ENOENT ? QStringLiteral("%1 %2 does not exist").arg(what, folder)
                               : QStringLiteral("%1 %2 cannot be read (%3)").arg(what, folder, systemText(error));
    }
    if (!S_ISDIR(status.st_mode)) {
        return QStringLiteral("%1 %2 is not a folder").arg(what, folder);
    }
    if (const int probe = writeProbe(folder); probe != 0) {
        return QStringLiteral("%1 %2 cannot be written (%3)").arg(what, folder, systemText(probe));
    }
    return {};
}

} // namespace

QString prepareSaveFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        return QStringLiteral("no save folder is set");
    }
    if (QDir::isRelativePath(folder)) {
        // Taken as it stands it would name a folder below wherever the program was started.
        return QStringLiteral("the folder %1 is not a full path").arg(folder);
    }
    QString problem = folderProblem(folder, QStringLiteral("the folder"), false);
    for (const char* sub : kSaveSubFolders) {
        if (!problem.isEmpty()) {
            break;
        }
        problem = folderProblem(QDir(folder).filePath(QString::fromLatin1(sub)), QStringLiteral("the folder"), true);
    }
    return problem;
}

} // namespace orv
