/*
 * Guards writes into a shelf by holding the storage's lock for the lifetime of a ShelfLocker and
 * turning a refusal into a translated message. Both constructors end in lockForWrite() unless the
 * resource has no shelf or is not writable, and the destructor gives back only a hold this object
 * took. isLocked() is to be tested before writing, with logError() for the refused case. The free
 * functions work from a resource's context and file URL to tell whether its file can be written
 * and where it is.
 */
#include "shelfagent/src/ShelfLocker.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/FileSystemArchive.h"
#include "datapreset/src/DataPreset.h"
#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfStorage.h"
#include "shelfagent/src/Shelves.h"

#include <QCoreApplication>
#include <QDir>

namespace Qvx {

namespace {
QString agentText(const char* text)
{
    return QCoreApplication::translate("ShelfAgent_", text);
}

QString readOnlyText(const ShelfStorage& storage)
{
    return agentText(
        "The default shelf '%1' is only available in read mode because you don't have write permission on it.")
        .arg(storage.name());
}

QUrl resourceFileUrl(const AbstractResource* resource)
{
    if (const auto* preset = qobject_cast<const DataPreset*>(resource))
        return preset->archiveUrl();
    // The file the resource was read from or saved to; its name-based URL otherwise.
    const ResourceUrl file = resource->fileUrl(ResourceUrl());
    const QUrl url = file.isNull() ? QUrl() : file.toArchiveUrl();
    return url.isEmpty() ? resource->resourceUrl().toArchiveUrl() : url;
}
} // namespace

ShelfLocker::ShelfLocker(ShelfStorage* storage)
    : storage_(storage)
{
    lockForWrite();
}

ShelfLocker::ShelfLocker(AbstractResource* resource)
{
    ShelfStorage* storage = Shelves::instance()->storageForResource(resource);
    if (!storage) {
        error_ = agentText("Impossible to retrieve the resource in the shelves.");
        return;
    }
    storage_ = storage;
    if (isResourceWritable(resource))
        lockForWrite();
    else
        error_ = readOnlyText(*storage);
}

ShelfLocker::~ShelfLocker()
{
    if (isLocked())
        storage_->unlock();
}

void ShelfLocker::lockForWrite()
{
    // A null storage leaves error_ empty as well, so an empty errorString() alone does not prove
    // that the lock is held.
    if (!storage_)
        return;
    // The archive is null when its mount failed in the ShelfStorage constructor; such a shelf is
    // reported as read only.
    if (!storage_->archive() || !storage_->archive()->isWritable()) {
        error_ = readOnlyText(*storage_);
        return;
    }
    switch (storage_->lock()) {
    case Locked:
        break;
    case LockedElsewhere: {
        qint64 pid = 0;
        QString host;
        QString application;
        // The holder may release the file between the failed attempt and this read, hence the
        // fallback without names.
        if (storage_->lockFile().getLockInfo(&pid, &host, &application)) {
            error_ = agentText("The shelf '%1' is locked by '%2' running on '%3' machine.\n")
                         .arg(storage_->name(), application, host);
        } else {
            logDebugError(ShelfConstants::kShelfAgentLog) << "Fail when trying to log shelf lock informations";
            error_ = agentText("The shelf '%1' is locked.\n").arg(storage_->name());
        }
        error_ += agentText(
            "  The shelf is locked when writing resources and should unlock itself after a few seconds.\n");
        error_
            += agentText("  You can re-try this operation. If the shelf stays locked and the original process is not "
                         "running anymore, try to remove the %1 file located in %2.")
                   .arg(ShelfConstants::kShelfLockFileName, storage_->folder().absolutePath());
        break;
    }
    case ReadOnly:
        error_ = readOnlyText(*storage_);
        break;
    case LockError:
    default:
        error_ = agentText("An error occurred while trying to lock the '%1' shelf.").arg(storage_->name());
        break;
    }
}

bool ShelfLocker::isLocked() const
{
    // The error_ test matters when an outer holder already has this storage locked: isLockHeld()
    // is then true even for a refused locker, and without the test the destructor would release
    // the outer hold.
    return storage_ && error_.isEmpty() && storage_->isLockHeld();
}

QString ShelfLocker::errorString() const
{
    return error_;
}

void ShelfLocker::logError(const QString& context) const
{
    Qvx::logError(ShelfConstants::kShelfAgentLog, QStringLiteral("%1: %2").arg(context, error_));
}

bool isResourceWritable(const AbstractResource* resource)
{
    if (!resource || !resource->context() || !resource->context()->archive())
        return false;
    const QUrl url = resourceFileUrl(resource);
    // Rebuilding a local URL from its path drops any query or fragment, so a URL ending in
    // "a.png?x=1" is checked as "a.png".
    return resource->context()->archive()->isWritable(url.isLocalFile() ? QUrl::fromLocalFile(url.toLocalFile()) : url);
}

QString resourceFilePath(const AbstractResource* resource)
{
    const QUrl url = resourceFileUrl(resource);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool canWriteResource(const AbstractResource* resource, const ShelfLocker& locker)
{
    if (locker.isLocked())
        return true;
    // A resource that belongs to a shelf does not get by on file permissions alone: without the
    // held lock the answer is false.
    return !Shelves::instance()->storageForResource(resource) && isResourceWritable(resource);
}

} // namespace Qvx
