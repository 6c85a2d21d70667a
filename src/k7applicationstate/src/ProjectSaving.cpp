// The saving side of K7PaintProject.
//
// A project never writes into the file it has open. A save writes a whole new container beside its
// destination ("<file>.tmpsave"), closes it and checks that it opens cleanly, and only then replaces the
// destination with one rename. The file being replaced first gets a second name (a hard link, else a
// copy), the backup, which goes once the new file is open: at every moment one complete project file
// stands under the project's name.
#include "archive/src/AbstractArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "k7applicationstate/src/IProjectDocument.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "k7applicationstate/src/ProjectFileNames.h"
#include "k7applicationstate/src/ProjectLog.h"
#include "k7applicationstate/src/ResourcesDoc.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUrl>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace Qvx {

using namespace ProjectFileNames;

namespace {
std::function<void(detail::SaveStep)>& saveStepHook()
{
    static std::function<void(detail::SaveStep)> hook;
    return hook;
}

void reached(detail::SaveStep step)
{
    if (saveStepHook())
        saveStepHook()(step);
}

QString modeName(int mode)
{
    return mode == 0 ? QStringLiteral("incremental") : QStringLiteral("full");
}

QString absolutePath(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// Data and name on disk before the file replaces anything, so a power cut cannot leave an empty file
// under the project's name either.
void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void syncFolderOf(const QString& path)
{
    syncFile(QFileInfo(path).absolutePath());
}

// One POSIX rename: the destination is replaced, never missing.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A second name of `file`; a copy where the file system keeps no hard links.
bool secondName(const QString& file, const QString& name)
{
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0)
        return true;
    return QFile::copy(file, name);
}

// Removes the file when the scope ends, unless released.
class RemoveOnExit
{
public:
    explicit RemoveOnExit(const QString& path)
        : path_(path)
    {
    }
    ~RemoveOnExit()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    void release() { path_.clear(); }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;

private:
    QString path_;
};

class SaveMarker
{
public:
    explicit SaveMarker(const QString& destination)
    {
        if (destination.isEmpty())
            return;
        path_ = saveMarkerPath(destination);
        QFile(path_).open(QIODevice::WriteOnly);
    }
    ~SaveMarker()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    SaveMarker(const SaveMarker&) = delete;
    SaveMarker& operator=(const SaveMarker&) = delete;

private:
    QString path_;
};

// The destination's lock, taken before anything is written and held until the project takes the file over (or
// the copy is in place): a file another instance has open is refused and stays untouched, and no instance can
// open the destination while it is being replaced. A folder is refused as well: no file can replace it.
std::unique_ptr<QLockFile> claimDestination(const QString& destination)
{
    if (QFileInfo(destination).isDir())
        throw save_document_error(QStringLiteral("'%1' is a folder").arg(destination));
    auto lock = std::make_unique<QLockFile>(lockFilePath(destination));
    lock->setStaleLockTime(0); // as the project's own lock: a live owner keeps it, a dead one is seen by its pid
    if (lock->tryLock(0))
        return lock;
    if (lock->error() != QLockFile::LockFailedError)
        throw save_document_error(QStringLiteral("can't create the lock file of '%1'").arg(destination));
    qint64 pid = 0;
    QString host, application;
    lock->getLockInfo(&pid, &host, &application);
    const QString message
        = ProjectLog::tr("'%1' is open in another instance (%2, process %3 on %4): it is not replaced")
              .arg(destination, application.isEmpty() ? QStringLiteral("?") : application)
              .arg(pid)
              .arg(host.isEmpty() ? QStringLiteral("?") : host);
    throw save_document_error(message); // logged by the save as its cause
}

// A closed container that does not open cleanly again was not completed (a full disk, a refused close).
void checkCompleted(const QString& path)
{
    Hdf5Archive check(QUrl::fromLocalFile(path), AbstractArchive::ReadOnly);
    if (!check.mount() || check.isCorrupted())
        throw save_document_error(QStringLiteral("the written file '%1' is incomplete").arg(path));
}

// Entries damaged in the project's archive stay damaged in the file written from it: a save never gives
// damaged bytes a checksum that holds.
void keepDamage(const AbstractArchive* source, Hdf5Archive& written)
{
    const auto* from = dynamic_cast<const Hdf5Archive*>(source);
    if (!from)
        return;
    for (const QString& entry : from->damagedEntries())
        if (written.exists(QUrl(entry)) && !written.keepDamage(entry, *from))
            throw save_document_error(QStringLiteral("the damaged entry '%1' cannot be marked as such").arg(entry));
}

// Logs why a save failed, the innermost cause on a line of its own, and gives that cause.
QString logSaveFailure(const QString& failure)
{
    const QString channel = ProjectLog::projectChannel();
    const QString cause = ProjectLog::currentExceptionCause();
    logError(channel, failure);
    if (!cause.isEmpty())
        logError(channel, cause);
    ProjectLog::logCurrentExceptionChain(channel);
    return cause.isEmpty() ? failure : cause;
}

// Moves `target` over `destination`; gives the backup name the replaced file keeps, empty when there
// was no file to replace.
QString moveProjectFile(const QString& target, const QString& destination)
{
    QString backup;
    if (QFileInfo::exists(destination)) {
        backup = timestampedPath(destination, true);
        if (!secondName(destination, backup))
            throw save_document_error(QStringLiteral("can't move project file '%1' to '%2'").arg(destination, backup));
        syncFolderOf(backup);
        reached(detail::SaveStep::BackupLinked);
    }
    if (!replaceFile(target, destination)) {
        if (!backup.isEmpty())
            QFile::remove(backup); // the project file was never touched
        throw save_document_error(QStringLiteral("can't move project file '%1' to '%2'").arg(target, destination));
    }
    syncFolderOf(destination);
    reached(detail::SaveStep::Replaced);
    return backup;
}
} // namespace

void detail::setSaveStepHook(std::function<void(SaveStep)> hook)
{
    saveStepHook() = std::move(hook);
}

bool K7PaintProject::save(const QString& path, int mode)
{
    const QString destination = path.isEmpty() ? filePath() : absolutePath(path);
    const QString channel = ProjectLog::projectChannel();
    ProjectLog::debugInfo(
        channel, QStringLiteral("Saving project to '%1' in mode %2").arg(destination, modeName(mode)));
    SaveMarker marker(destination);
    reached(detail::SaveStep::MarkerCreated);
    setLastSaveError(QString());
    try {
        emit projectAboutToSave(destination);
        saveInPlace(destination, mode);
        emit projectSaved();
        return true;
    } catch (const save_document_error&) {
        setLastSaveError(logSaveFailure(ProjectLog::tr("Failed to save project to '%1'").arg(destination)));
        return false;
    } catch (...) {
        const QString failure = ProjectLog::tr("Failed to relocate to saved project file '%1'").arg(destination);
        setLastSaveError(ProjectLog::currentExceptionCause());
        ProjectLog::logCurrentExceptionChain(channel);
        throw relocate_document_error(failure);
    }
}

void K7PaintProject::saveInPlace(const QString& destination, int mode)
{
    try {
        const bool damaged = !damagedEntries().isEmpty();
        const QString current = filePath();
        const bool same = destination == current;
        if (same && !hasFile()) {
            if (!damagedFileRefusal().isEmpty())
                throw save_document_error(damagedFileRefusal());
            // Read only because another instance has the file open: that instance is named.
            claimDestination(destination);
            throw save_document_error(
                ProjectLog::tr("'%1' was opened read only: save the project under another name").arg(destination));
        }
        // The project's own file is guarded by its own lock.
        std::unique_ptr<QLockFile> lock = same ? nullptr : claimDestination(destination);
        const QString target = temporarySavePath(same ? current : destination);
        writeArchive(target, mode);
        RemoveOnExit leftOver(target); // still there only when the replace failed
        QString backup;
        if (same) {
            // The open file is closed before it is replaced; its lock stays held throughout.
            lock = releaseArchive();
            reached(detail::SaveStep::ArchiveReleased);
            try {
                backup = moveProjectFile(target, destination);
            } catch (...) {
                // The old file was not touched: the project takes it up again, still modified.
                setArchive(openArchive(current), std::move(lock));
                if (!archive())
                    throw relocate_document_error(QStringLiteral("can't open '%1' again").arg(current));
                throw;
            }
        } else {
            // Another file: the project keeps its own until the new one stands under its name.
            backup = moveProjectFile(target, destination);
            releaseArchive();
            reached(detail::SaveStep::ArchiveReleased);
        }
        leftOver.release();
        if (!backup.isEmpty())
            ProjectLog::debugInfo(ProjectLog::projectChannel(), QStringLiteral("project backup file %1").arg(backup));
        std::unique_ptr<AbstractArchive> reopened = openArchive(destination);
        if (!reopened)
            throw relocate_document_error(QStringLiteral("archive creation failed"));
        reached(detail::SaveStep::Reopened);
        relocateDocuments(std::move(reopened), std::move(lock));
        if (damaged) {
            // The new file holds the damaged entries, marked: it is kept as the damaged one was.
            archive()->checkEntries();
            keepDamagedFile();
        }
        if (!backup.isEmpty())
            QFile::remove(backup);
        reached(detail::SaveStep::BackupRemoved);
    } catch (const save_document_error&) {
        std::throw_with_nested(
            save_document_error(QStringLiteral("save failed (%1, %2)").arg(destination, modeName(mode))));
    } catch (...) {
        std::throw_with_nested(
            relocate_document_error(QStringLiteral("save failed (%1, %2)").arg(destination, modeName(mode))));
    }
}

void K7PaintProject::writeArchive(const QString& target, int mode)
{
    int effective = mode;
    try {
        const QString current = filePath();
        if (target == current)
            throw save_document_error(QStringLiteral("can't save in-place"));
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw save_document_error(QStringLiteral("failed to remove previous file (%1)").arg(target));
        if (effective == 0 && (current.isEmpty() || forceFullSave())) {
            ProjectLog::debugInfo(ProjectLog::projectChannel(),
                QStringLiteral("Override save mode to FULL %1 %2").arg(current).arg(forceFullSave()));
            effective = 1;
        }
        RemoveOnExit begun(target);
        if (effective == 0) {
            if (!QFile::copy(current, target))
                throw save_document_error(QStringLiteral("failed to copy '%1' to '%2'").arg(current, target));
            reached(detail::SaveStep::TemporaryCopied);
        }
        {
            Hdf5Archive written(QUrl::fromLocalFile(target), AbstractArchive::ReadWrite);
            if (!written.mount())
                throw save_document_error(QStringLiteral("archive creation failed"));
            saveDocuments(&written, effective);
            keepDamage(archive(), written);
            // Whoever wrote it, a document or a resource, and whether or not the writer looked at its close.
            if (written.refusedWrites() != 0)
                throw save_document_error(QStringLiteral("an entry of '%1' was not stored").arg(target));
            reached(detail::SaveStep::DocumentsWritten);
        }
        checkCompleted(target);
        syncFile(target);
        reached(detail::SaveStep::ContainerClosed);
        begun.release();
    } catch (...) {
        std::throw_with_nested(
            save_document_error(QStringLiteral("save copy failed (%1, %2)").arg(target, modeName(effective))));
    }
}

void K7PaintProject::saveDocuments(AbstractArchive* archive, int mode)
{
    const AbstractArchive* source = this->archive();
    for (IProjectDocument* document : documents()) {
        const int state = document->isModified();
        const bool modified = state == IProjectDocument::Modified || state == IProjectDocument::ModifiedSilently;
        if (mode != 0 || modified) {
            try {
                document->save(source, archive);
            } catch (...) {
                std::throw_with_nested(
                    save_document_error(QStringLiteral("failed to save '%1' document").arg(document->documentName())));
            }
        }
    }
}

void K7PaintProject::relocateDocuments(std::unique_ptr<AbstractArchive> archive, std::unique_ptr<QLockFile> lock)
{
    if (resourceContext())
        resourceContext()->setArchive(archive.get());
    for (IProjectDocument* document : documents()) {
        try {
            document->markSaved(archive.get());
        } catch (...) {
            std::throw_with_nested(relocate_document_error(
                QStringLiteral("relocate failed for '%1' document").arg(document->documentName())));
        }
    }
    setArchive(std::move(archive), std::move(lock));
    try {
        emit archiveChanged();
    } catch (...) {
    }
    setForceFullSave(false);
}

bool K7PaintProject::saveCopy(const QString& path, int mode)
{
    QString destination = absolutePath(path);
    if (destination.isEmpty() && !filePath().isEmpty())
        destination = timestampedPath(filePath(), false);
    const QString channel = ProjectLog::projectChannel();
    ProjectLog::debugInfo(
        channel, QStringLiteral("Saving project copy to '%1' in mode %2").arg(destination, modeName(mode)));
    SaveMarker marker(destination);
    setLastSaveError(QString());
    try {
        emit projectAboutToSave(destination);
        if (destination.isEmpty() || destination == filePath())
            throw save_document_error(QStringLiteral("can't save in-place"));
        const std::unique_ptr<QLockFile> lock = claimDestination(destination);
        const QString target = temporarySavePath(destination);
        writeArchive(target, mode);
        RemoveOnExit leftOver(target);
        if (!replaceFile(target, destination))
            throw save_document_error(QStringLiteral("can't move project file '%1' to '%2'").arg(target, destination));
        leftOver.release();
        syncFolderOf(destination);
        emit projectSaved();
        return true;
    } catch (...) {
        setLastSaveError(logSaveFailure(ProjectLog::tr("Save copy to '%1' failed").arg(destination)));
        return false;
    }
}

bool K7PaintProject::saveToArchive(std::unique_ptr<AbstractArchive> archive)
{
    const QString url = archive ? archive->url().toString() : QString();
    const QString channel = ProjectLog::projectChannel();
    ProjectLog::debugInfo(channel, QStringLiteral("Saving project to custom archive '%1'").arg(url));
    try {
        if (!archive)
            throw save_document_error(QStringLiteral("Can't save to a null archive"));
        // Such an archive keeps no checksums: the damage would be lost in it.
        if (!damagedEntries().isEmpty())
            throw save_document_error(
                QStringLiteral("the project holds damaged entries ('%1')").arg(damagedEntries().join("', '")));
        if (!(archive->isMounted() || archive->mount()))
            throw save_document_error(QStringLiteral("archive creation failed"));
        archive->clear();
        emit projectAboutToSave(url);
        const int refusedBefore = archive->refusedWrites();
        saveDocuments(archive.get(), 1);
        if (archive->refusedWrites() != refusedBefore)
            throw save_document_error(QStringLiteral("an entry of '%1' was not stored").arg(url));
        releaseArchive();
        relocateDocuments(std::move(archive));
        emit projectSaved();
        return true;
    } catch (const save_document_error&) {
        ProjectLog::logCurrentExceptionChain(channel);
        return false;
    } catch (...) {
        ProjectLog::logCurrentExceptionChain(channel);
        throw relocate_document_error(ProjectLog::tr("Failed to relocate to saved project archive '%1'").arg(url));
    }
}

void K7PaintProject::writeTemplate(const QString& path, const Object& material)
{
    try {
        const std::unique_ptr<QLockFile> lock = claimDestination(path);
        const QString target = temporarySavePath(path);
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw save_document_error(QStringLiteral("failed to remove previous file (%1)").arg(target));
        RemoveOnExit begun(target);
        {
            Hdf5Archive written(QUrl::fromLocalFile(target), AbstractArchive::ReadWrite);
            if (!written.mount())
                throw save_document_error(QStringLiteral("archive creation failed"));
            ResourceList resources(resourceContext());
            for (IProjectDocument* document : documents()) {
                try {
                    document->saveAsTemplate(&written, &resources, material);
                } catch (...) {
                    std::throw_with_nested(
                        save_document_error(QStringLiteral("failed to save '%1' template").arg(path)));
                }
            }
            ResourcesDoc::saveResourceList(resources, &written);
            keepDamage(archive(), written);
            if (written.refusedWrites() != 0)
                throw save_document_error(QStringLiteral("an entry of '%1' was not stored").arg(target));
        }
        checkCompleted(target);
        syncFile(target);
        if (!replaceFile(target, path))
            throw save_document_error(QStringLiteral("can't move project file '%1' to '%2'").arg(target, path));
        begun.release();
        syncFolderOf(path);
    } catch (...) {
        std::throw_with_nested(save_document_error(QStringLiteral("failed to save template '%1'").arg(path)));
    }
}

bool K7PaintProject::saveTemplate(const QString& path, const Object& material)
{
    const QString destination = absolutePath(path);
    try {
        writeTemplate(destination, material);
        return true;
    } catch (...) {
        setLastSaveError(logSaveFailure(ProjectLog::tr("Failed to create template '%1'").arg(destination)));
        return false;
    }
}

} // namespace Qvx
