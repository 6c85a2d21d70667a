/*
 * Connects the shelves of the process to the two streams of work they cause. Crawled resources
 * wait in the queue of their shelf's storage, and a single timer shared by the shelves moves a few
 * of them per tick into the containers, stopping once nothing is left to wait for. Changed meta
 * data arrives by signal, is matched to a shelf through the resource's context name and is queued
 * there until a batch is large enough to write. A crawl starts in the thread its crawler lives in,
 * so the crawl thread has to be set before crawls are started.
 */
#include "shelfagent/src/Shelves.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourcesContainer.h"
#include "resources/src/ResourcesManager.h"
#include "shelfagent/src/CrawlResultQueue.h"
#include "shelfagent/src/ResourcesCrawler.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfCrawlSupport.h"
#include "shelfagent/src/ShelfLocations.h"
#include "shelfagent/src/ShelfStorage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimerEvent>
#include <QUrl>

namespace Qvx {

namespace {
QString agentText(const char* text)
{
    return QCoreApplication::translate("ShelfAgent_", text);
}

void fail(const QString& text)
{
    logError(ShelfConstants::kShelfAgentLog, text);
}

// Two spellings of one folder, for instance through a symbolic link, must compare equal.
// canonicalFilePath() is empty for a path that does not exist, and then the absolute path stands
// in for it.
QUrl canonicalUrl(const QDir& folder)
{
    const QString canonical = QFileInfo(folder.absolutePath()).canonicalFilePath();
    return QUrl::fromLocalFile(canonical.isEmpty() ? folder.absolutePath() : canonical);
}
} // namespace

Shelves::Shelves()
{
    connectManager();
}

// Does nothing when the current manager is already followed. manager_ is a QPointer and turns null
// when that manager is destroyed, so a new one is connected even if it is allocated at the same
// address.
void Shelves::connectManager()
{
    ResourcesManager_* manager = ResourcesManager_::instance();
    if (!manager || manager_ == manager)
        return;
    manager_ = manager;
    connect(manager, &ResourcesManager_::metaDataUpdated, this, &Shelves::metaDataUpdated);
}

Shelves::~Shelves()
{
    clear();
}

Shelves* Shelves::instance()
{
    // Held by pointer, so no static destructor runs ~Shelves() when the process exits.
    static Shelves* shelves = new Shelves();
    return shelves;
}

bool Shelves::validateShelf(const QString& name, const QDir& folder)
{
    if (ResourcesManager_* manager = ResourcesManager_::instance(); manager && manager->hasContext(name, false)) {
        fail(agentText("'%1'' name is already used by another shelf.").arg(name));
        return false;
    }
    if (ResourceContext::contextNameFromText(name) != name) {
        fail(agentText("'%1' name is not valid. Shelves names can only contain the following characters:").arg(name));
        for (const QString& rule : ResourceContext::contextNameRules())
            fail(QStringLiteral("    - %1").arg(rule));
        return false;
    }
    // An empty path would name the working folder.
    if (isEmptyLocation(folder) || !folder.exists()) {
        fail(agentText("'%1' path is not a valid path for shelf '%2'")
                 .arg(isEmptyLocation(folder) ? QString() : folder.absolutePath(), name));
        return false;
    }
    const QUrl candidate = canonicalUrl(folder);
    bool valid = true;
    // The visitor answers true to go on and false at the first conflict, so one message is logged
    // at most. With an existing shelf at /shelves, the candidate /shelves/wood is "already
    // included"; with the two swapped, the candidate "includes" the existing one. Paths compare by
    // whole components: /shelves2 is not below /shelves.
    forEachShelf([&](const QString& shelf, const ShelfRecord& record) {
        const QUrl existing = canonicalUrl(record.storage->folder());
        QString text;
        if (existing == candidate)
            text = agentText("'%1' path is already used by the shelf '%2'.");
        else if (existing.isParentOf(candidate))
            text = agentText("'%1' path is already included in the shelf '%2'.");
        else if (candidate.isParentOf(existing))
            text = agentText("'%1' path includes existing shelf '%2'.");
        if (text.isEmpty())
            return true;
        // The two-argument form of arg() fills both places in one pass, so a "%2" inside a folder
        // path is not taken for a placeholder.
        fail(text.arg(folder.absolutePath(), shelf));
        valid = false;
        return false;
    });
    return valid;
}

void Shelves::addShelf(
    int kind, const std::optional<QString>& pluginName, bool crawl, const QDir& folder, const QString& name)
{
    // Repeated here because the manager may have been created or replaced since the constructor
    // ran.
    connectManager();
    auto storage = std::make_shared<ShelfStorage>(folder, name);
    if (crawlThread_)
        storage->crawler()->moveToThread(crawlThread_);
    // Keyed by the root context's name, which is what storageForResource() looks up. Inserting
    // under a name already present replaces the older record.
    shelves_.insert(storage->name(), ShelfRecord { kind, pluginName, storage });
    if (crawl)
        startCrawl(*storage);
}

int Shelves::removeShelf(const QString& name)
{
    const auto it = shelves_.find(name);
    if (it == shelves_.end())
        return 0;
    // Out of the map first: the storage's destruction may reach the registry (meta-data signals).
    const std::shared_ptr<ShelfStorage> storage = it->storage;
    // `storage` keeps the shelf alive until the return, after the map has let go of it. `name` may
    // refer to the key inside the map, as it does when clear() calls, so it must not be read after
    // the erase.
    shelves_.erase(it);
    return 1;
}

QStringList Shelves::shelfNames(int kindMask) const
{
    QStringList names;
    // A shelf is listed when its kind has no bit outside the mask. Kind 2 passes mask 3, since 2 &
    // ~3 is 0; a kind of 3 fails mask 1, since 3 & ~1 is 2. The names come in hash order, which is
    // not sorted.
    forEachShelf([&](const QString& name, const ShelfRecord& record) {
        if (record.kind != 0 && (record.kind & ~kindMask) == 0)
            names << name;
        return true;
    });
    return names;
}

std::optional<ShelfInfo> Shelves::shelfInfo(const QString& name) const
{
    const auto it = shelves_.constFind(name);
    if (it == shelves_.cend())
        return std::nullopt;
    return ShelfInfo { name, it->storage->folder().absolutePath(), it->kind, it->pluginName };
}

bool Shelves::contains(const QString& name) const
{
    return shelves_.contains(name);
}

ShelfStorage* Shelves::findStorage(const QString& name) const
{
    const auto it = shelves_.constFind(name);
    return it == shelves_.cend() ? nullptr : it->storage.get();
}

ShelfStorage* Shelves::storageForResource(const AbstractResource* resource) const
{
    if (!resource || !resource->context())
        return nullptr;
    return findStorage(resource->context()->fullName());
}

// The visitor must not add or remove shelves: that would invalidate the iterator the loop stands
// on.
void Shelves::forEachShelf(const std::function<bool(const QString&, ShelfRecord&)>& visitor)
{
    for (auto it = shelves_.begin(); it != shelves_.end(); ++it)
        if (!visitor(it.key(), it.value()))
            return;
}

void Shelves::forEachShelf(const std::function<bool(const QString&, const ShelfRecord&)>& visitor) const
{
    for (auto it = shelves_.cbegin(); it != shelves_.cend(); ++it)
        if (!visitor(it.key(), it.value()))
            return;
}

// Qt moves an object only from the thread it lives in, so the crawlers must still belong to the
// calling thread. The thread is remembered for shelves added later.
void Shelves::setCrawlThread(QThread* thread)
{
    forEachShelf([thread](const QString&, ShelfRecord& record) {
        record.storage->crawler()->moveToThread(thread);
        return true;
    });
    crawlThread_ = thread;
}

QThread* Shelves::crawlThread() const
{
    return crawlThread_;
}

// The auto connection calls startCrawl directly when the crawler lives in this thread and posts it
// to the crawler's event loop otherwise. It is found by name at run time, so renaming it there
// breaks this call without a compile error.
void Shelves::startCrawl(ShelfStorage& storage)
{
    QMetaObject::invokeMethod(storage.crawler(), "startCrawl", Qt::AutoConnection);
    if (pollTimerId_ == 0)
        pollTimerId_ = startTimer(33, Qt::CoarseTimer);
}

void Shelves::startAllCrawls()
{
    forEachShelf([this](const QString&, ShelfRecord& record) {
        startCrawl(*record.storage);
        return true;
    });
}

void Shelves::clear()
{
    // Every crawler is told to stop before the first storage goes, so none is left without the
    // request while others are being destroyed.
    forEachShelf([](const QString&, ShelfRecord& record) {
        record.storage->crawler()->stop();
        return true;
    });
    // Removed one at a time, each out of the map before it is destroyed.
    while (!shelves_.isEmpty())
        removeShelf(shelves_.begin().key());
    if (pollTimerId_ != 0) {
        killTimer(pollTimerId_);
        pollTimerId_ = 0;
    }
}

// The budget of 8 is shared: with 5 results waiting in one shelf and 6 in the next, the tick takes
// 5 and then 3, and the other 3 wait. Shelves reached with no budget left are still visited,
// because their state decides whether the timer goes on.
int Shelves::pollCrawlResults()
{
    int budget = 8;
    int taken = 0;
    bool pending = false;
    forEachShelf([&](const QString&, ShelfRecord& record) {
        const int drained = drainCrawlResults(*record.storage, budget);
        budget -= drained;
        taken += drained;
        // The crawler is asked before the queue. The other way round, a crawler could queue its
        // last result and end between the two reads, and the timer would stop with that result
        // still waiting.
        pending = pending || record.storage->crawler()->isRunning() || !record.storage->resultQueue().empty;
        return true;
    });
    if (!pending && pollTimerId_ != 0) {
        killTimer(pollTimerId_);
        pollTimerId_ = 0;
    }
    return taken;
}

int Shelves::drainCrawlResults(ShelfStorage& storage, int budget)
{
    if (budget <= 0)
        return 0;
    CrawlResultQueue& queue = storage.resultQueue();
    // Held through the whole loop, registration included. The mutex is not recursive, so nothing
    // reached from registerResource() on this thread may lock it again.
    std::lock_guard<std::mutex> locker(queue.mutex);
    int taken = 0;
    while (taken < budget && !queue.results.empty()) {
        CrawlResult entry = std::move(queue.results.front());
        queue.results.pop_front();
        ++taken;
        // The entry gives up its pointer only once the new owner has it; otherwise both would own
        // the resource. When no owner comes back, the resource stays with the entry and goes with
        // it, and still counts against the budget.
        Owner<AbstractResource> owner = adoptLoadedResource(entry.resource.get(), entry.usage);
        if (owner) {
            entry.resource.release();
            storage.registerResource(std::move(owner));
        }
    }
    // Refreshed while the lock is held; pollCrawlResults() reads it right after the drain to
    // decide whether to keep polling.
    queue.empty = queue.results.empty();
    return taken;
}

void Shelves::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != pollTimerId_) {
        QObject::timerEvent(event);
        return;
    }
    pollCrawlResults();
}

// Filters the signal from the cheapest test to the dearest, and ends quietly when the resource is
// already gone or belongs to no shelf.
void Shelves::metaDataUpdated(const WeakResourcePtr& resource, const ResourceMetaData::Key& key)
{
    const LockedRef<AbstractResource> locked = resource.lock();
    if (!locked)
        return;
    if (key.versioning() != 0 && key.versioning() != 1)
        return;
    // The keys a shelf never writes would only make batches that write nothing new (the crawl sets them on
    // every resource it registers).
    for (const QRegularExpression& unsaved : unsavedMetaDataKeys())
        if (unsaved.match(key.name()).hasMatch())
            return;
    ShelfStorage* storage = storageForResource(locked.get());
    if (!storage)
        return;
    storage->queueMetaDataSave(resource);
    // Ten pending entries still wait; the eleventh starts a write. If the lock cannot be taken
    // then, the list stays over the limit and the next change tries again.
    if (storage->pendingMetaDataCount() <= 10)
        return;
    storage->writePendingMetaData();
}

} // namespace Qvx
