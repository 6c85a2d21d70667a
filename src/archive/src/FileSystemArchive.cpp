#include "archive/src/FileSystemArchive.h"

#include "log/src/LogManager.h"
#include "utils/src/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace Qvx {

FileSystemArchive::FileSystemArchive(const QUrl& root, AccessMode mode)
    : AbstractArchive(root, mode)
{
}

FileSystemArchive::~FileSystemArchive()
{
    unmount();
}

bool FileSystemArchive::initialize_()
{
    return url().isLocalFile();
}

bool FileSystemArchive::exists_(const QUrl& url) const
{
    return QFileInfo::exists(url.toLocalFile());
}

QIODevice* FileSystemArchive::open_(const QUrl& url, QIODevice::OpenMode mode) const
{
    const QString path = url.toLocalFile();
    if (mode & QIODevice::WriteOnly) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
    }
    const bool replaces = (mode & QIODevice::WriteOnly) && !(mode & (QIODevice::ReadOnly | QIODevice::Append));
    std::unique_ptr<QFileDevice> file;
    if (replaces)
        file = std::make_unique<QSaveFile>(path);
    else
        file = std::make_unique<QFile>(path);
    if (!file->open(mode))
        return nullptr;
    return file.release(); // owned by the caller until close()
}

void FileSystemArchive::close_(QIODevice* device) const
{
    std::unique_ptr<QIODevice> owned(device);
    if (auto* saveFile = qobject_cast<QSaveFile*>(device)) {
        if (!saveFile->commit())
            logDebugError(QStringLiteral("Archive"))
                << QStringLiteral("Cannot store '%1': %2").arg(saveFile->fileName(), saveFile->errorString());
        return;
    }
    device->close();
}

void FileSystemArchive::clear_()
{
    removeAll(url().toLocalFile());
}

bool FileSystemArchive::isReadOnly_(const QUrl& url) const
{
    QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    while (!QFileInfo::exists(path) && !QDir(path).isRoot())
        path = QFileInfo(path).absolutePath();
    return !isWritablePath(QFileInfo(path).absoluteFilePath());
}

} // namespace Qvx
