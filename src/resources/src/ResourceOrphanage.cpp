/*
 * Rebuilds resources from versioned URLs and owns the results, called orphans, in a context and
 * archive of its own over a temporary folder. restore first looks for an orphan already made for
 * the same path and version; otherwise it calls a factory, saves the result into the archive and
 * keeps the owner. Callers get a raw pointer that lasts only until clear, reset or destruction.
 * Locks are taken in the order stateLock, restoreMutex, mutex, and new code must keep to it.
 */
#include "resources/src/ResourceOrphanage.h"

#include "archive/src/FileSystemArchive.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ArchiveUrl.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "utils/src/TempDirManager.h"

#include <QMutex>
#include <QMutexLocker>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QTemporaryDir>
#include <QWriteLocker>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace Qvx {

namespace {

std::atomic<int> contextCounter { 0 };
std::atomic<ResourceOrphanage*> currentInstance { nullptr };

} // namespace

struct ResourceOrphanage::Impl_
{
    std::vector<Owner<AbstractResource>> orphans;
    std::unique_ptr<QTemporaryDir> tempDir;
    std::shared_ptr<AbstractArchive> archive;
    // Atomic because context() reads it without taking a lock.
    std::atomic<ResourceContext*> context { nullptr };
    mutable QMutex mutex;
    // Read side: a running restore. Write side: reset and destruction replacing what restores use.
    QReadWriteLock stateLock { QReadWriteLock::Recursive };
    // One restore at a time, so that a versioned URL is rebuilt once.
    QMutex restoreMutex { QMutex::Recursive };

    // The caller holds `stateLock` for writing and `mutex`.
    void clearLocked();
};

std::unique_ptr<ResourceOrphanage> ResourceOrphanage::create()
{
    auto orphanage = std::make_unique<ResourceOrphanage>();
    orphanage->initialize();
    return orphanage;
}

ResourceOrphanage* ResourceOrphanage::instance()
{
    return currentInstance.load();
}

ResourceOrphanage::ResourceOrphanage()
    : impl_(std::make_unique<Impl_>())
{
    // The first orphanage alive becomes the shared instance; a further one works but does not
    // replace it.
    ResourceOrphanage* none = nullptr;
    currentInstance.compare_exchange_strong(none, this);
}

ResourceOrphanage::~ResourceOrphanage()
{
    {
        QWriteLocker state(&impl_->stateLock);
        QMutexLocker locker(&impl_->mutex);
        impl_->clearLocked();
    }
    // Unregisters only if this object is the shared instance, so destroying a second orphanage
    // leaves the first in place.
    ResourceOrphanage* self = this;
    currentInstance.compare_exchange_strong(self, nullptr);
}

// Takes no locks, because reset calls it with both already held. If the folder cannot be made, it
// throws; after a reset the orphanage then stays empty, and restore returns null because there is
// no context.
void ResourceOrphanage::initialize()
{
    std::unique_ptr<QTemporaryDir> folder = createTemporaryDir(QStringLiteral("resources-orphanage"));
    if (!folder || !folder->isValid())
        throw std::runtime_error("Failed to create a temp dir for ResourceOrphanage");
    impl_->archive.reset();
    impl_->tempDir = std::move(folder);
    auto archive
        = std::make_shared<FileSystemArchive>(QUrl::fromLocalFile(impl_->tempDir->path()), AbstractArchive::ReadWrite);
    // On a failed mount the archive stays null while the context is still created; restore checks
    // for this and gives up.
    if (archive->mount())
        impl_->archive = std::move(archive);
    // The counter is process-wide, so each run gets a new context name: "restored_from_cache0"
    // first, then "restored_from_cache1" after a reset.
    const int number = contextCounter.fetch_add(1);
    ResourcesManager_* registry = ResourcesManager_::instance();
    impl_->context.store(registry ? registry->createContext(
                             QStringLiteral("restored_from_cache%1").arg(number), impl_->archive.get(), 0, nullptr)
                                  : nullptr);
}

ResourceContext* ResourceOrphanage::context() const
{
    return impl_->context.load();
}

AbstractArchive* ResourceOrphanage::archive() const
{
    return impl_->archive.get();
}

QString ResourceOrphanage::folderPath() const
{
    return impl_->tempDir ? impl_->tempDir->path() : QString();
}

void ResourceOrphanage::add(Owner<AbstractResource> orphan)
{
    QMutexLocker locker(&impl_->mutex);
    impl_->orphans.push_back(std::move(orphan));
}

// Waits for running restores to finish, then invalidates every pointer they returned.
void ResourceOrphanage::reset()
{
    QWriteLocker state(&impl_->stateLock);
    QMutexLocker locker(&impl_->mutex);
    impl_->clearLocked();
    initialize();
}

void ResourceOrphanage::clear()
{
    QWriteLocker state(&impl_->stateLock);
    QMutexLocker locker(&impl_->mutex);
    impl_->clearLocked();
}

int ResourceOrphanage::orphanCount() const
{
    QMutexLocker locker(&impl_->mutex);
    return static_cast<int>(impl_->orphans.size());
}

// The order matters: orphans go first, while the context and archive they were made with still
// exist, then the context, then the archive, and last the folder beneath it.
void ResourceOrphanage::Impl_::clearLocked()
{
    for (Owner<AbstractResource>& orphan : orphans)
        orphan.reset();
    orphans.clear();
    // The exchange hides the context from context() before the registry removes it.
    if (ResourceContext* old = context.exchange(nullptr)) {
        if (ResourcesManager_* registry = ResourcesManager_::instance())
            registry->removeContext(old);
    }
    archive.reset();
    tempDir.reset(); // removes the folder with its content
}

// Adapts a factory whose product is itself the requested resource. The pair form below also serves
// products that merely contain it.
AbstractResource* ResourceOrphanage::restore(const ResourceUrl& url, const QMetaObject& kind, const Factory& make)
{
    return restore(url, kind,
        PartFactory(
            [&make](const QString& name, const QUrl& location, ResourceContext* context, const QByteArray& version) {
                Owner<AbstractResource> owner = make(name, location, context, version);
                // Read before the move below, which empties `owner`.
                AbstractResource* made = owner.get();
                return std::make_pair(std::move(owner), made);
            }));
}

AbstractResource* ResourceOrphanage::restore(const ResourceUrl& url, const QMetaObject& kind, const PartFactory& make)
{
    if (url.version().isEmpty())
        return nullptr;
    // Both locks are recursive, so a factory may call restore again on the same thread.
    QReadLocker state(&impl_->stateLock);
    QMutexLocker serial(&impl_->restoreMutex);
    ResourceContext* home = impl_->context.load();
    if (!home)
        return nullptr;
    // The same path and version, placed under the orphanage's context. A second request for the
    // URL therefore finds the first orphan instead of building another.
    const ResourceUrl orphanUrl = ResourceUrl::fromParts(home->fullName(), url.relativePath(), url.version());
    for (AbstractResource* existing : findResourcesByUrl(orphanUrl, 1)) {
        // A match of another kind is passed over; restoreImageFromCache relies on this for its
        // static_cast.
        if (kind.cast(existing))
            return existing;
    }
    const AbstractArchive* ownArchive = impl_->archive.get();
    const ArchiveUrl stored(orphanUrl, ownArchive);
    if (!stored.isValid() || !ownArchive)
        return nullptr;
    auto [owner, restored] = make(url.relativePath(), stored.archive->absoluteUrl(stored.url), home, url.version());
    if (!owner || !restored)
        return nullptr; // the owner deletes whatever was made
    try {
        // The owner is saved, not the part asked for, because the two may be different objects.
        owner->saveToArchive(ownArchive, ResourceSaveOptions());
    } catch (const std::exception&) {
        return nullptr; // the owner deletes the half-made orphan
    }
    // Marks the owner and, if it is a separate object, the part too, so neither passes for a
    // current resource.
    owner->setOutdated(true);
    if (restored != owner.get())
        restored->setOutdated(true);
    add(std::move(owner));
    return restored;
}

ResourceImage* restoreImageFromCache(const ResourceUrl& url)
{
    ResourceOrphanage* orphanage = ResourceOrphanage::instance();
    if (!orphanage)
        return nullptr;
    AbstractResource* restored = orphanage->restore(url, ResourceImage::staticMetaObject,
        [](const QString& name, const QUrl& location, ResourceContext* context, const QByteArray& version) {
            return Owner<AbstractResource>(ResourceImage::create(name, location, context, version));
        });
    // No qobject_cast: a reset on another thread may delete the orphan once the restore has returned, and
    // the restore only gives back resources of the kind asked for.
    return static_cast<ResourceImage*>(restored);
}

} // namespace Qvx
