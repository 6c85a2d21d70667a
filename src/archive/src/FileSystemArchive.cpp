#include "archive/src/FileSystemArchive.h"

#include "log/src/LogChannels.h"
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
    if (replaces) {
        auto saveFile = std::make_unique<QSaveFile>(path);
        if (saveFile->open(mode))
            return saveFile.release(); // owned by the caller until close()
        // A folder that takes no new file (no permission, or marked immutable) still lets an existing
        // writable file be rewritten in place, as isWritable promised; only the crash safety of the
        // rename is lost there.
        if (!QFileInfo(path).isFile())
            return nullptr;
        mode |= QIODevice::Truncate;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(mode))
        return nullptr;
    return file.release(); // owned by the caller until close()
}

bool FileSystemArchive::close_(QIODevice* device) const
{
    std::unique_ptr<QIODevice> owned(device);
    auto* file = qobject_cast<QFileDevice*>(device);
    bool stored = true;
    if (auto* saveFile = qobject_cast<QSaveFile*>(device)) {
        stored = saveFile->commit();
    } else if (file && file->isWritable()) {
        stored = file->flush() && file->error() == QFileDevice::NoError;
        file->close();
    } else {
        device->close();
    }
    if (!stored)
        logDebugError(LogChannels::archive())
            << QStringLiteral("Cannot store '%1': %2").arg(file->fileName(), file->errorString());
    return stored;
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
