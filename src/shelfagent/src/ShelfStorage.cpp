/*
 * Ties a shelf folder to its archive, resource container, crawler and lock file, and guards writes
 * with one counted lock. The first lock() takes the lock file and switches the archive to
 * ReadWrite; nested calls only raise the count, and the last unlock() undoes both. Meta data saves
 * can be queued as weak references and written together under that lock. On destruction the crawl
 * ends first, then meta data is saved if the lock is granted, and only then do the parts go.
 */
#include "shelfagent/src/ShelfStorage.h"

#include "archive/src/FileSystemArchive.h"
#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourcesContainer.h"
#include "shelfagent/src/CrawlResultQueue.h"
#include "shelfagent/src/ResourcesCrawler.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfLocations.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

namespace Qvx {

namespace {
bool commandLineClearsMetaData()
{
    return ResourceMetaData::clearStoredMetaData();
}
} // namespace

const QList<QRegularExpression>& unsavedMetaDataKeys()
{
    // The patterns anchor only the end of a key, so a prefixed key such as "a.originUrl" matches
    // while "originUrl2" does not. The list is built once, on first use.
    static const QList<QRegularExpression> keys = [] {
        QList<QRegularExpression> list;
        for (const char* name : { "originUrl", "resource_usage", "relative_shelf_path" })
            list << QRegularExpression(
                QStringLiteral(".*%1$").arg(QRegularExpression::escape(QString::fromLatin1(name))));
        return list;
    }();
    return keys;
}

struct ShelfStorage::Impl_
{
    QDir folder;
    std::unique_ptr<FileSystemArchive> archive;
    std::unique_ptr<ResourcesContainer> container;
    std::unique_ptr<QLockFile> lockFile;
    QList<WeakRef<AbstractResource>> pending;
    std::shared_ptr<CrawlResultQueue> queue = std::make_shared<CrawlResultQueue>();
    ResourcesCrawler* crawler = nullptr;
    std::unique_ptr<QTimer> lockWatchdog;
    int holds = 0;
};

ShelfStorage::ShelfStorage(const QDir& folder, const QString& name)
    : impl_(std::make_unique<Impl_>())
{
    impl_->folder = folder;
    impl_->lockFile = std::make_unique<QLockFile>(folder.absoluteFilePath(ShelfConstants::kShelfLockFileName));
    // Zero turns off expiry by age, so a long write does not lose its lock to another process.
    impl_->lockFile->setStaleLockTime(0);
    impl_->lockWatchdog = std::make_unique<QTimer>();
    impl_->archive = std::make_unique<FileSystemArchive>(
        QUrl::fromLocalFile(folder.absolutePath()), AbstractArchive::ReadWriteSuspended);
    // A failed mount leaves the archive null, so archive() can return null, and lock() and
    // unlock() test for it.
    if (!impl_->archive->mount())
        impl_->archive.reset();
    impl_->container = std::make_unique<ResourcesContainer>(name, 1, impl_->archive.get());
    impl_->crawler = new ResourcesCrawler(impl_->container->rootContext(), folder.absolutePath(), impl_->queue);
    impl_->lockWatchdog->setSingleShot(true);
    impl_->lockWatchdog->setInterval(5000);
    QObject::connect(impl_->lockWatchdog.get(), &QTimer::timeout, [] {
        logDebugError(ShelfConstants::kShelfAgentLog)
            << QCoreApplication::translate("ShelfAgent_", "Shelf should only be locked for small operations");
    });
}

ShelfStorage::~ShelfStorage()
{
    // The crawler may live on the crawl thread with a queued crawl still to come: once it has stopped it is
    // deleted there, after that call, which then finds it disabled; the queue it holds lives on with it.
    ResourcesCrawler* crawler = std::exchange(impl_->crawler, nullptr);
    // The crawler was given the container's root context, so it must be idle before the container
    // is destroyed.
    crawler->stop();
    crawler->waitUntilIdle();
    QThread* thread = crawler->thread();
    if (thread && thread != QThread::currentThread() && thread->isRunning())
        crawler->deleteLater();
    else
        delete crawler;

    // Nested when a write of this process still holds the lock.
    lock();
    if (isLockHeld()) {
        impl_->container->forEachResource(
            [](AbstractResource* resource) { resource->saveMetaData(unsavedMetaDataKeys()); });
        unlock();
    }
    // The container was given a raw pointer to the archive, which therefore has to outlive it.
    impl_->container.reset();
    impl_->lockWatchdog.reset();
    impl_->pending.clear();
    impl_->lockFile.reset();
    impl_->archive.reset();
}

ResourceContext* ShelfStorage::rootContext() const
{
    return impl_->container->rootContext();
}

QString ShelfStorage::name() const
{
    return impl_->container->rootContext()->fullName();
}

const QDir& ShelfStorage::folder() const
{
    return impl_->folder;
}

FileSystemArchive* ShelfStorage::archive() const
{
    return impl_->archive.get();
}

ResourcesContainer& ShelfStorage::container() const
{
    return *impl_->container;
}

ResourcesCrawler* ShelfStorage::crawler() const
{
    return impl_->crawler;
}

CrawlResultQueue& ShelfStorage::resultQueue() const
{
    return *impl_->queue;
}

WeakRef<AbstractResource> ShelfStorage::registerResource(Owner<AbstractResource> resource)
{
    return impl_->container->addResource(std::move(resource));
}

ShelfLockResult ShelfStorage::lock()
{
    if (impl_->holds > 0) {
        ++impl_->holds;
        return Locked;
    }
    // Decided before the lock file is tried, so a refused shelf in the source tree gets no lock
    // file. isParentOf() does not match the build-time folder itself.
    const QUrl buildTime = QUrl::fromLocalFile(QDir(buildTimeShelfFolder()).absolutePath());
    const QUrl shelf = QUrl::fromLocalFile(impl_->folder.absolutePath());
    if (buildTime.isParentOf(shelf) && !commandLineClearsMetaData())
        return ReadOnly;
    // Blocks the calling thread for up to 5 seconds. On failure the count stays 0, so no unlock()
    // is owed.
    if (!impl_->lockFile->tryLock(5000))
        return static_cast<ShelfLockResult>(impl_->lockFile->error());
    impl_->holds = 1;
    if (impl_->archive)
        impl_->archive->setAccessMode(AbstractArchive::ReadWrite);
    impl_->lockWatchdog->start();
    return Locked;
}

void ShelfStorage::unlock()
{
    if (impl_->holds == 0)
        return;
    // With two holds, the first unlock() takes the count to 1 and returns here; the second reaches
    // 0 and releases.
    if (--impl_->holds > 0)
        return;
    impl_->lockWatchdog->stop();
    // The archive leaves ReadWrite while the lock file is still held; the other way round, another
    // process could take the lock with this archive still in ReadWrite.
    if (impl_->archive)
        impl_->archive->setAccessMode(AbstractArchive::ReadWriteSuspended);
    impl_->lockFile->unlock();
}

bool ShelfStorage::isLockHeld() const
{
    return impl_->holds > 0 && impl_->lockFile->isLocked();
}

QLockFile& ShelfStorage::lockFile()
{
    return *impl_->lockFile;
}

QTimer& ShelfStorage::lockWatchdog()
{
    return *impl_->lockWatchdog;
}

void ShelfStorage::queueMetaDataSave(const WeakRef<AbstractResource>& resource)
{
    impl_->pending.append(resource);
}

int ShelfStorage::pendingMetaDataCount() const
{
    return impl_->pending.size();
}

void ShelfStorage::writePendingMetaData()
{
    lock();
    // When the lock is refused the queue is left as it is, so a later call can still write it.
    if (!isLockHeld())
        return;
    // Emptied before the saves, so a resource queued while one runs goes into the fresh list for
    // the next call instead of changing the list being walked.
    const QList<WeakRef<AbstractResource>> pending = std::exchange(impl_->pending, {});
    for (const WeakRef<AbstractResource>& reference : pending)
        if (LockedRef<AbstractResource> resource = reference.lock())
            resource->saveMetaData(unsavedMetaDataKeys());
    unlock();
}

} // namespace Qvx
