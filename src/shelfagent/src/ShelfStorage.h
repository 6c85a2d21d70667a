#pragma once

// One shelf: its folder, the archive over it, the resources container of its root context, the lock file that
// keeps writers of every process apart, the meta data waiting to be written back, the crawl result queue and
// the crawler. Main thread only, except the result queue (see CrawlResultQueue.h) and the crawler.
//
// The lock counts its holders: a nested `lock` while this process holds it succeeds at once, and only the
// outermost `unlock` releases the file.

#include "resources/src/Owner.h"
#include "resources/src/WeakRef.h"
#include "shelfagent/src/ShelfLockResult.h"

#include <QDir>
#include <QList>
#include <QLockFile>
#include <QString>
#include <QTimer>
#include <memory>

namespace Qvx {

class AbstractResource;
class FileSystemArchive;
class ResourceContext;
class ResourcesContainer;
class ResourcesCrawler;
struct CrawlResultQueue;

class ShelfStorage
{
public:
    ShelfStorage(const QDir& folder, const QString& name);
    // Ends the crawler, writes back the meta data of every resource under the lock when it can be taken, then
    // releases the container and the rest.
    ~ShelfStorage();
    ShelfStorage(const ShelfStorage&) = delete;
    ShelfStorage& operator=(const ShelfStorage&) = delete;

    ResourceContext* rootContext() const;
    // The root context's full name: the shelf name.
    QString name() const;
    const QDir& folder() const;
    // Null when mounting the folder failed.
    FileSystemArchive* archive() const;
    ResourcesContainer& container() const;
    ResourcesCrawler* crawler() const;
    CrawlResultQueue& resultQueue() const;

    // Hands the resource to the shelf's container; the one it holds comes back.
    WeakRef<AbstractResource> registerResource(Owner<AbstractResource> resource);

    // May block up to 5000 ms while another process holds the lock file.
    ShelfLockResult lock();
    void unlock();
    // This process holds the lock file.
    bool isLockHeld() const;
    QLockFile& lockFile();
    QTimer& lockWatchdog();

    void queueMetaDataSave(const WeakRef<AbstractResource>& resource);
    int pendingMetaDataCount() const;
    // Writes the pending meta data when the lock can be taken; the list stays otherwise.
    void writePendingMetaData();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The meta-data keys a shelf never writes into side files: those ending in "originUrl", "resource_usage" or
// "relative_shelf_path".
const QList<QRegularExpression>& unsavedMetaDataKeys();

} // namespace Qvx
