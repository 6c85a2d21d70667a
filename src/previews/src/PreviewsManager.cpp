/*
 * Answers preview requests at once with what is known and has missing or outdated images computed
 * by the processor. A request tries the memory cache, then the running entries, then makes a new
 * entry. One whose computation starts moves to `running` until `previewsComputed` takes it back,
 * stores it and announces its icons, so an entry is either cached or in flight. Requests made
 * during a stroke are put off and replayed at its end. The engine registry has a lock and the
 * pending count is atomic; the other state belongs to the main thread.
 */
#include "previews/src/PreviewsManager.h"

#include "data/src/Object.h"
#include "datautils/src/PreviewsUtils.h"
#include "log/src/LogManager.h"
#include "previews/src/IObjectPreviewsEngine.h"
#include "previews/src/IResourcePreviewsEngine.h"
#include "previews/src/ObjectComputationCache.h"
#include "previews/src/PreviewsProcessor.h"
#include "previews/src/ResourceComputationCache.h"
#include "previews/src/ResourceLocalCacheKey.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceMetaData.h"

#include <QCache>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QReadWriteLock>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <set>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("Resources Manager");
std::atomic<PreviewsManager_*> g_instance { nullptr };

} // namespace

void registerPreviewsMetaTypes()
{
    // The static local runs the registration once. Queued calls find argument types by the name as
    // written, so each type is registered with and without its namespace.
    static const bool registered = [] {
        qRegisterMetaType<PreviewComputationHints>("PreviewComputationHints");
        qRegisterMetaType<PreviewsKey>("PreviewsKey");
        qRegisterMetaType<PreviewsKey>("Qvx::PreviewsKey");
        qRegisterMetaType<Previews>("Previews");
        qRegisterMetaType<Previews>("Qvx::Previews");
        qRegisterMetaType<IComputationCache*>("IComputationCache*");
        qRegisterMetaType<IComputationCache*>("Qvx::IComputationCache*");
        qRegisterMetaType<PreviewComputationHints>("Qvx::PreviewComputationHints");
        return true;
    }();
    (void)registered;
}

struct PreviewsManager_::Impl_
{
    using Maker = std::function<std::unique_ptr<IComputationCache>()>;

    PreviewsManager_* self;
    QIcon defaultIcon = defaultPreviewIcon();
    QIcon loadingIcon = defaultPreviewIcon();
    // Read at each request and used for icon sizes and cache prices too, so a change reaches all
    // three.
    PreviewComputationHints hints { QSize(256, 256), 1, 1 };

    // Guards the three engine maps below: lookups take it for reading, registrations for writing.
    mutable QReadWriteLock registryLock;
    // Every engine once, by its most derived address, with the deleter of the interface it came through.
    std::map<const void*, std::function<void()>> allEngines;
    std::map<QString, IResourcePreviewsEngine*> resourceEngines;
    std::map<QString, IObjectPreviewsEngine*> objectEngines;

    // Owns the idle entries and may delete one at any insertion, so pointers into it must not be
    // kept across `keep`.
    QCache<PreviewsKey, IComputationCache> memoryCache;
    // Owns the entries in flight through raw pointers; previewsComputed or the destructor deletes
    // or hands them on.
    std::map<PreviewsKey, IComputationCache*> running;
    std::unique_ptr<PreviewsProcessor> processor;
    // Shared by objects and resources, and limits the missing-engine warning to one per class
    // name.
    QSet<QString> warnedClasses;
    // Raised when a computation is queued, lowered once its report is fully handled.
    std::atomic<int> pending { 0 };
    Owner<PreviewsLocalCache> localCache;
    bool strokeInProgress = false;
    // One request per key, however often it was asked for during the stroke.
    std::map<PreviewsKey, Maker> deferred;
    int deferredRequests = 0;
    int computationsStarted = 0;

    explicit Impl_(PreviewsManager_* owner)
        : self(owner)
        , processor(std::make_unique<PreviewsProcessor>(owner))
    {
        memoryCache.setMaxCost(kMemoryCacheCost);
    }

    int price(const IComputationCache& entry) const
    {
        // Four bytes per pixel at the hints size for each named icon: one icon at 256 x 256 costs
        // 262144, an entry without icons 0. The product is 64-bit and clamped because QCache
        // counts in int.
        const int64_t cost = int64_t(4) * hints.size.width() * hints.size.height() * entry.previews().size();
        return int(std::min<int64_t>(cost, std::numeric_limits<int>::max()));
    }

    // An entry larger than the whole budget is deleted by the cache at once: callers copy first.
    void keep(const PreviewsKey& key, std::unique_ptr<IComputationCache> entry)
    {
        const int cost = price(*entry);
        // QCache takes ownership and deletes an entry already stored under the key.
        memoryCache.insert(key, entry.release(), cost);
    }

    Previews answer(IComputationCache& entry) const
    {
        // Does nothing while the entry is in flight, so its earlier icons are shown until the new
        // ones arrive; the loading icon appears only when there are none.
        entry.update();
        Previews copy = entry.previews();
        if (copy.isEmpty())
            copy.insert(kDefaultPreviewKey, loadingIcon);
        return copy;
    }

    Previews defaultAnswer() const { return { { kDefaultPreviewKey, defaultIcon } }; }

    void warnMissing(const char* kind, const QString& className)
    {
        if (warnedClasses.contains(className))
            return;
        warnedClasses.insert(className);
        logDebugWarning(kChannel).noquote()
            << QStringLiteral("No preview engine for %1 type").arg(QLatin1String(kind)) << className;
    }

    template <typename Engine> Engine* findEngine(const std::map<QString, Engine*>& engines, const QString& name) const
    {
        QReadLocker locker(&registryLock);
        auto it = engines.find(name);
        return it == engines.end() ? nullptr : it->second;
    }

    template <typename Engine> void remember(Engine* engine)
    {
        // An engine registered through both of its interfaces comes with two different pointers.
        // The cast to void finds the address of the whole object, so both lead to one identity and
        // one deletion. The caller holds the write lock.
        const void* identity = dynamic_cast<const void*>(engine);
        if (!allEngines.count(identity))
            allEngines.emplace(identity, [engine] { delete engine; });
    }

    // The request algorithm; `make` builds a fresh entry (null: no engine), absent for a request by key only.
    Previews request(const PreviewsKey& key, const Maker& make)
    {
        if (strokeInProgress)
            return deferredAnswer(key, make);
        // An idle entry found in the memory cache stays there (now the most recent) unless its computation
        // starts or its price changes: taking it out and in again costs as much as the rest of the request.
        if (IComputationCache* cached = memoryCache.object(key)) {
            // The target is gone, so its entry is dropped and the request goes on as if nothing
            // had been cached.
            if (!cached->isValid()) {
                memoryCache.remove(key);
            } else {
                // Counted before preparing, which may collect new images and so change the price.
                const int icons = cached->previews().size();
                switch (cached->prepareComputation(hints)) {
                case IComputationCache::Preparation::Started:
                    // Taken out of the cache before it is queued: left there, it could be evicted
                    // and deleted while the Preview Thread works on it.
                    return start(key, std::unique_ptr<IComputationCache>(memoryCache.take(key)));
                case IComputationCache::Preparation::Failed:
                    // Older icons are preferred to the default one when a new computation cannot
                    // be made.
                    if (cached->previews().isEmpty())
                        return defaultAnswer();
                    return cached->previews();
                case IComputationCache::Preparation::UpToDate:
                    break;
                }
                Previews previews = answer(*cached);
                // QCache fixes the cost at insertion, so a changed icon count needs the entry
                // taken out and put back. The answer was copied before, since putting it back may
                // delete the entry.
                if (cached->previews().size() != icons)
                    keep(key, std::unique_ptr<IComputationCache>(memoryCache.take(key)));
                return previews;
            }
        }
        std::unique_ptr<IComputationCache> entry;
        {
            // One computation per key at a time. A change of state in the meantime is caught by
            // the isOutdated check when the report arrives.
            auto found = running.find(key);
            if (found != running.end() && found->second)
                return answer(*found->second);
            // A request by key alone has no maker and cannot bring back an entry that was evicted.
            if (make)
                entry = make();
            if (!entry)
                return defaultAnswer();
        }
        switch (entry->prepareComputation(hints)) {
        case IComputationCache::Preparation::Started:
            return start(key, std::move(entry));
        case IComputationCache::Preparation::Failed: {
            // Nothing to compute now; the entry stays idle and the next request tries again.
            Previews previews = entry->previews();
            if (previews.isEmpty())
                previews = defaultAnswer();
            keep(key, std::move(entry));
            return previews;
        }
        case IComputationCache::Preparation::UpToDate:
            break;
        }
        Previews previews = answer(*entry);
        keep(key, std::move(entry));
        return previews;
    }

    // During a stroke: what is known, nothing computed; the request is made again once the stroke ends.
    Previews deferredAnswer(const PreviewsKey& key, const Maker& make)
    {
        ++deferredRequests;
        Maker& kept = deferred[key];
        // A request by key alone must not wipe out a maker kept from an earlier request.
        if (make)
            kept = make;
        if (IComputationCache* cached = memoryCache.object(key); cached && cached->isValid()) {
            // An entry without icons falls through to the loading icon instead of returning an
            // empty set.
            if (!cached->previews().isEmpty())
                return cached->previews();
        }
        auto found = running.find(key);
        if (found != running.end() && found->second)
            return answer(*found->second);
        return { { kDefaultPreviewKey, loadingIcon } };
    }

    // The requests put off by a stroke, each made once.
    void replayDeferred()
    {
        std::map<PreviewsKey, Maker> requests;
        // Swapped out first, so the loop is not disturbed if a request adds to `deferred` again.
        requests.swap(deferred);
        for (const auto& [key, make] : requests)
            request(key, make);
    }

    // Queues the computation the entry has prepared; the entry is in flight until its report.
    Previews start(const PreviewsKey& key, std::unique_ptr<IComputationCache> entry)
    {
        IComputationCache* started = entry.release();
        running[key] = started;
        // Raised before the call is queued, so waitUntilIdle cannot see zero with work still
        // waiting.
        pending.fetch_add(1);
        ++computationsStarted;
        // The arguments are copied into the queued call, which needs the registered meta types; a
        // later setHints does not affect a computation already queued.
        QMetaObject::invokeMethod(processor.get(), "computePreviews", Qt::QueuedConnection,
            Q_ARG(Qvx::PreviewsKey, key), Q_ARG(Qvx::IComputationCache*, started),
            Q_ARG(Qvx::PreviewComputationHints, hints));
        return answer(*started);
    }

    Maker resourceMaker(AbstractResource* resource)
    {
        // Guarded: a request put off by a stroke is made after it, when the resource may be gone.
        return [this, resource = QPointer<AbstractResource>(resource)]() -> std::unique_ptr<IComputationCache> {
            // The caller then gets the default answer and no warning is logged.
            if (!resource)
                return nullptr;
            // The class name is that of the most derived class. There is no search through base
            // classes, so each concrete class needs its own registration.
            const QString className = QString::fromLatin1(resource->metaObject()->className());
            IResourcePreviewsEngine* engine = findEngine(resourceEngines, className);
            if (!engine) {
                warnMissing("Resource", className);
                return nullptr;
            }
            // Without an owner nothing can follow the resource's life.
            if (!resource->hasSelfReference())
                return nullptr;
            // The entry gets only a weak reference to the local cache, which stays owned by the
            // manager.
            return std::make_unique<ResourceComputationCache>(resource->selfReference(), engine, localCache.weakRef());
        };
    }

    Maker objectMaker(const Object& object)
    {
        // Captures a copy of the handle, so a request put off by a stroke can still be made after
        // the caller's object has gone out of scope.
        return [this, object]() -> std::unique_ptr<IComputationCache> {
            const QString className = QString::fromStdString(object.typeName());
            IObjectPreviewsEngine* engine = findEngine(objectEngines, className);
            if (!engine) {
                warnMissing("Object", className);
                return nullptr;
            }
            return std::make_unique<ObjectComputationCache>(object, engine);
        };
    }

    // Waits until the processor has run everything queued before this call.
    void drainProcessor()
    {
        QThread* thread = processor->thread();
        // A blocking call to the current thread would deadlock, and a thread that is not running
        // would not answer it.
        if (!thread || thread == QThread::currentThread() || !thread->isRunning())
            return;
        // An empty call queued behind the earlier ones; it returns when the processor has worked
        // through them.
        QMetaObject::invokeMethod(
            processor.get(), [] {}, Qt::BlockingQueuedConnection);
    }
};

PreviewsManager_::PreviewsManager_()
    : impl_(std::make_unique<Impl_>(this))
{
    registerPreviewsMetaTypes();
    PreviewsManager_* expected = nullptr;
    // The first manager becomes the instance; a further one leaves it unchanged.
    g_instance.compare_exchange_strong(expected, this);
}

PreviewsManager_::~PreviewsManager_()
{
    PreviewsManager_* expected = this;
    // Withdraws the instance only if it is this manager.
    g_instance.compare_exchange_strong(expected, nullptr);
    // No computation may still run on an entry deleted below.
    impl_->drainProcessor();
    // Entries in flight are not in the memory cache, so nothing else would delete them.
    for (auto& [key, entry] : impl_->running)
        delete entry;
    impl_->running.clear();
    for (auto& [identity, deleter] : impl_->allEngines)
        deleter();
    impl_->allEngines.clear();
    impl_->localCache.reset();
    // The processor has no pending work left; it goes on whichever thread it lives.
    impl_->processor.reset();
    impl_->resourceEngines.clear();
    impl_->objectEngines.clear();
    impl_->memoryCache.clear();
}

PreviewsManager_* PreviewsManager_::instance()
{
    return g_instance.load();
}

Previews PreviewsManager_::previews(AbstractResource* resource)
{
    if (!resource)
        return impl_->defaultAnswer();
    return impl_->request(PreviewsKey::forResource(resource), impl_->resourceMaker(resource));
}

Previews PreviewsManager_::previews(const Object& object)
{
    if (object.isNull())
        return impl_->defaultAnswer();
    return impl_->request(PreviewsKey::forObject(object), impl_->objectMaker(object));
}

QIcon PreviewsManager_::icon(AbstractResource* resource)
{
    // The fallback covers a set that has named previews but no thumbnail.
    return previews(resource).value(kDefaultPreviewKey, defaultPreviewIcon());
}

QIcon PreviewsManager_::icon(const Object& object)
{
    return previews(object).value(kDefaultPreviewKey, defaultPreviewIcon());
}

QIcon PreviewsManager_::defaultIcon() const
{
    return impl_->defaultIcon;
}

QIcon PreviewsManager_::loadingIcon() const
{
    return impl_->loadingIcon;
}

void PreviewsManager_::setDefaultIcon(const QPixmap& pixmap)
{
    impl_->defaultIcon = QIcon(pixmap.scaled(impl_->hints.size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Also published globally, for widgets that fall back on the icon without asking the manager.
    setDefaultPreviewIcon(impl_->defaultIcon);
}

void PreviewsManager_::setLoadingIcon(const QIcon& icon)
{
    impl_->loadingIcon = QIcon(icon.pixmap(impl_->hints.size, QIcon::Normal, QIcon::Off));
}

PreviewComputationHints PreviewsManager_::hints() const
{
    return impl_->hints;
}

void PreviewsManager_::setHints(const PreviewComputationHints& hints)
{
    impl_->hints = hints;
}

void PreviewsManager_::registerObjectEngine(const QString& className, IObjectPreviewsEngine* engine)
{
    if (!engine)
        return;
    QWriteLocker locker(&impl_->registryLock);
    // A second registration replaces the engine for this class. The earlier one stays in
    // allEngines and lives until the manager goes, as cached entries may still point to it.
    impl_->objectEngines[className] = engine;
    impl_->remember(engine);
}

void PreviewsManager_::registerObjectEngine(const std::string& className, IObjectPreviewsEngine* engine)
{
    registerObjectEngine(QString::fromStdString(className), engine);
}

void PreviewsManager_::registerResourceEngine(const QMetaObject& resourceClass, IResourcePreviewsEngine* engine)
{
    if (!engine)
        return;
    QWriteLocker locker(&impl_->registryLock);
    impl_->resourceEngines[QString::fromLatin1(resourceClass.className())] = engine;
    impl_->remember(engine);
}

bool PreviewsManager_::hasCustomPreview(AbstractResource* resource)
{
    return resource && !resource->metaData(MetaDataKeys::customPreview(), QImage()).value<QImage>().isNull();
}

void PreviewsManager_::setCustomPreview(AbstractResource* resource, const QIcon& icon)
{
    if (!resource)
        return;
    // A null icon gives a null image, stored below as an empty QVariant; resetCustomPreview clears
    // the preview this way.
    const QImage image = icon.isNull() ? QImage() : icon.pixmap(impl_->hints.size, QIcon::Normal, QIcon::Off).toImage();
    resource->setMetaData(MetaDataKeys::customPreview(), image.isNull() ? QVariant() : QVariant(image));
    // Asks at once, so that a state changed by the new meta data is recomputed without waiting for
    // the next request.
    previews(resource);
}

void PreviewsManager_::resetCustomPreview(AbstractResource* resource)
{
    setCustomPreview(resource, QIcon());
}

void PreviewsManager_::setLocalCache(const QString& folder, int megabytes)
{
    // Megabytes to bytes: 64 gives 67108864. Negative values count as 0.
    const uint64_t budget = uint64_t(std::max(megabytes, 0)) << 20;
    // An existing cache is adjusted, not replaced, so the weak references held by entries stay
    // valid.
    if (LockedRef<PreviewsLocalCache> cache = impl_->localCache.lock()) {
        // Compares absolute paths, so another spelling of the same folder, such as a relative one,
        // does not count as a move.
        if (QDir(cache->folder()).absolutePath() != QDir(folder).absolutePath()) {
            QDir().mkpath(folder);
            cache->setFolder(folder);
        }
        cache->setMaxBytes(budget);
        return;
    }
    impl_->localCache = Owner<PreviewsLocalCache>(
        new PreviewsLocalCache(folder, budget), [](PreviewsLocalCache* cache) { delete cache; });
}

bool PreviewsManager_::hasLocalCache() const
{
    return !impl_->localCache.isEmpty();
}

void PreviewsManager_::moveProcessorToThread(QThread* thread)
{
    // Qt lets an object be pushed only from the thread it lives on, so call this from the
    // processor's current thread.
    impl_->processor->moveToThread(thread);
}

void PreviewsManager_::waitUntilIdle()
{
    // Events must be processed here because the reports are handled on this thread; simply
    // sleeping would keep the count from falling. Each pass is limited to 10 ms.
    while (impl_->pending.load() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int PreviewsManager_::pendingCount() const
{
    return impl_->pending.load();
}

void PreviewsManager_::setStrokeInProgress(bool painting)
{
    if (painting == impl_->strokeInProgress)
        return;
    // Set before the replay, otherwise the replayed requests would be put off again.
    impl_->strokeInProgress = painting;
    if (!painting)
        impl_->replayDeferred();
}

bool PreviewsManager_::isStrokeInProgress() const
{
    return impl_->strokeInProgress;
}

int PreviewsManager_::computationsStarted() const
{
    return impl_->computationsStarted;
}

int PreviewsManager_::deferredRequests() const
{
    return impl_->deferredRequests;
}

void PreviewsManager_::thumbnailShelfComputation()
{
    emit thumbnailShelfGeneration();
}

void PreviewsManager_::previewsComputed(Qvx::PreviewsKey key, Qvx::IComputationCache* cache)
{
    auto found = impl_->running.find(key);
    // Removes the key only if it still stands for the reported entry.
    if (found != impl_->running.end() && found->second == cache)
        impl_->running.erase(found);
    // Takes back the ownership given up in `start`, so each return below either stores the entry
    // or deletes it.
    std::unique_ptr<IComputationCache> entry(cache);
    // Released before the pending count, so that waitUntilIdle returns with the entry settled and a resource's
    // end announced: announced from the processor's thread instead, it could arrive after the count fell.
    auto settle = [this, resource = key.type == PreviewsKey::ResourceTarget] {
        if (resource)
            emit thumbnailShelfGenerated();
        impl_->pending.fetch_sub(1);
    };
    // The target vanished during the computation: the images are dropped without an update signal,
    // yet the count must still fall.
    if (!entry->isValid()) {
        entry.reset();
        settle();
        return;
    }
    if (entry->hasFailed()) {
        // A skipped computation is not announced; the entry is idle again.
        entry->discardFailed();
        // Icons from an earlier successful computation stay in the entry and go on being shown.
        impl_->keep(key, std::move(entry));
        settle();
        return;
    }
    entry->update();
    const Previews previews = entry->previews();
    impl_->keep(key, std::move(entry));
    emit previewsUpdated(key, previews);
    settle();
    // The state may have changed while the images were made. The entry is looked up again because
    // the cache may have dropped it, and since it is cached the key alone is enough for the new
    // request.
    if (IComputationCache* kept = impl_->memoryCache.object(key); kept && kept->isOutdated())
        impl_->request(key, {});
}

} // namespace Qvx
