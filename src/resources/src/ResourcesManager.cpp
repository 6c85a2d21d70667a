/*
 * Tracks live resources by raw pointer and contexts by owning pointer, and turns changes to them
 * into signals. Registration wires a resource's load events to the memory manager, and
 * unregistration cuts them again. Lookups filter the resource set under the read lock; a URL
 * lookup first resolves the authority to a context and then becomes a pattern search in it. The
 * notify methods turn a raw pointer into a live weak reference before emitting, and stay silent
 * when the resource is unregistered or being released.
 */
#include "resources/src/ResourcesManager.h"

#include "log/src/LogManager.h"
#include "resources/src/MemoryManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLogChannels.h"
#include "resources/src/ResourcesLoader.h"
#include "resources/src/TavrelPackageLookup.h"

#include <QReadWriteLock>
#include <QSet>
#include <QThread>
#include <atomic>
#include <mutex>
#include <unordered_set>

namespace Qvx {

namespace {
// Atomic because instance() reads it from any thread without a lock.
std::atomic<ResourcesManager_*> g_instance { nullptr };

using ContextDeleter = void (*)(ResourceContext*);
using OwnedContext = std::unique_ptr<ResourceContext, ContextDeleter>;

// Plain functions of one pointer type, so that the owning entries and the non-owning probe of
// removeContext have the same type, which find() requires.
void deleteContext(ResourceContext* context)
{
    delete context;
}
void keepContext(ResourceContext*) { }

// Hashes the address, as ContextEqual compares it: two contexts with the same name are distinct
// entries.
struct ContextHash
{
    size_t operator()(const OwnedContext& context) const noexcept
    {
        return std::hash<const ResourceContext*>()(context.get());
    }
};
struct ContextEqual
{
    bool operator()(const OwnedContext& a, const OwnedContext& b) const noexcept { return a.get() == b.get(); }
};
using ContextTable = std::unordered_set<OwnedContext, ContextHash, ContextEqual>;

// With at least 8 buckets and at most one context per bucket on average, 8 contexts fit without a
// rehash. A rehash would not move the contexts themselves, so pointers handed out stay valid.
ContextTable makeContextTable()
{
    ContextTable table(8);
    table.max_load_factor(1.0f);
    return table;
}
} // namespace

struct ResourcesManager_::Impl_
{
    // Not owned: a resource has to be unregistered before it is destroyed, or the searches would
    // follow a dangling pointer.
    QSet<AbstractResource*> resources;
    ContextTable contexts = makeContextTable();
    std::unique_ptr<ResourcesLoader> loader = std::make_unique<ResourcesLoader>();
    mutable QReadWriteLock lock;
    MemoryManager memoryManager { kInitialBudget };
};

void ResourcesManager_::registerMetaTypes()
{
    static std::once_flag once;
    // Queued delivery and string-based invocation find a type by the name written in the
    // signature, so each spelling in use is registered separately.
    std::call_once(once, [] {
        qRegisterMetaType<Qvx::AbstractResource*>("AbstractResource*");
        qRegisterMetaType<Qvx::AbstractResource*>("Qvx::AbstractResource*");
        qRegisterMetaType<Qvx::WeakResourcePtr>("Qvx::WeakResourcePtr");
        qRegisterMetaType<Qvx::WeakResourcePtr>("WeakResourcePtr");
        qRegisterMetaType<Qvx::WeakResourcePtr>("WeakRef<AbstractResource>");
        qRegisterMetaType<Qvx::AbstractResource::Usages>("Qvx::AbstractResource::Usages");
        qRegisterMetaType<Qvx::ResourceMetaData::Key>("Qvx::ResourceMetaData::Key");
        qRegisterMetaType<Qvx::ResourceUrl>("Qvx::ResourceUrl");
    });
}

ResourcesManager_::ResourcesManager_()
    : impl_(std::make_unique<Impl_>())
{
    registerMetaTypes();
    ResourcesManager_* expected = nullptr;
    // The first manager becomes the instance; a further one leaves it in place.
    g_instance.compare_exchange_strong(expected, this);
    // Documents migrated from now on learn the graphs of procedural packages from the resources.
    installTavrelPackageLookup();
}

ResourcesManager_::~ResourcesManager_()
{
    {
        QWriteLocker locker(&impl_->lock);
        // The contexts are destroyed under the write lock, so their destructors must not call the
        // registry: the lock is not recursive.
        impl_->contexts.clear();
    }
    ResourcesManager_* expected = this;
    // Clears the pointer only if it names this manager, so destroying a second one leaves the
    // first reachable.
    g_instance.compare_exchange_strong(expected, nullptr);
}

ResourcesManager_* ResourcesManager_::instance()
{
    return g_instance.load();
}

void ResourcesManager_::registerResource(AbstractResource* resource)
{
    if (!resource)
        return;
    // Fetched before anything changes, so a throw leaves the registry as it was.
    const WeakResourcePtr self = resource->selfReference();
    {
        QWriteLocker locker(&impl_->lock);
        // Connecting twice would deliver every event twice to the memory manager.
        if (!impl_->resources.contains(resource)) {
            impl_->resources.insert(resource);
            MemoryManager* memory = &impl_->memoryManager;
            connect(resource, &AbstractResource::loaded, memory, &MemoryManager::onResourceLoaded);
            connect(resource, &AbstractResource::unloaded, memory, &MemoryManager::onResourceUnloaded);
            connect(resource, &AbstractResource::touched, memory, &MemoryManager::onResourceTouched);
        }
    }
    // Emitted for a repeated registration too, and after the lock is released, so that directly
    // connected slots may call the registry.
    emit resourceRegistered(self);
}

void ResourcesManager_::unregisterResource(AbstractResource* resource)
{
    if (!resource)
        return;
    const WeakResourcePtr self = resource->selfReference();
    {
        QWriteLocker locker(&impl_->lock);
        // An unknown resource ends here without signals, which makes a second call harmless.
        if (impl_->resources.isEmpty() || !impl_->resources.remove(resource))
            return;
        // Disconnected before it is forgotten, so a load event emitted afterwards no longer
        // reaches the memory manager.
        disconnect(resource, nullptr, &impl_->memoryManager, nullptr);
        impl_->memoryManager.forget(resource);
    }
    // A queued receiver can use the raw pointer only as an identity, since the resource may be
    // gone by then.
    emit resourceUnregisteredRaw(resource);
    emit resourceUnregistered(self);
}

QList<AbstractResource*> ResourcesManager_::resources() const
{
    QReadLocker locker(&impl_->lock);
    return impl_->resources.values();
}

// A null context counts the resources that have none.
uint32_t ResourcesManager_::resourceCount(ResourceContext* context) const
{
    QReadLocker locker(&impl_->lock);
    uint32_t count = 0;
    for (AbstractResource* resource : impl_->resources)
        count += resource->context() == context ? 1 : 0;
    return count;
}

WeakResourcePtr ResourcesManager_::weakPointer(AbstractResource* resource) const
{
    QReadLocker locker(&impl_->lock);
    // Membership is tested before the resource is dereferenced, so a pointer that has left the set
    // gives null instead of being followed.
    if (!resource || !impl_->resources.contains(resource) || !resource->hasSelfReference())
        return WeakResourcePtr();
    return resource->selfReference();
}

QList<AbstractResource*> ResourcesManager_::findResources(
    ResourceContext* context, const QString& name, const QByteArray& version, FindFlags flags) const
{
    const QRegExp pattern
        = name.isEmpty() ? QRegExp(QStringLiteral(".*")) : QRegExp(name, Qt::CaseSensitive, QRegExp::FixedString);
    return findResources(context, pattern, version, flags);
}

QList<AbstractResource*> ResourcesManager_::findResources(
    ResourceContext* context, const QRegExp& pattern, const QByteArray& version, FindFlags flags) const
{
    QRegExp matcher(pattern); // QRegExp keeps match state: one copy per search
    QList<AbstractResource*> found;
    QReadLocker locker(&impl_->lock);
    // The copy is implicitly shared and copies no elements. The read lock stays held for the whole
    // search, but the raw pointers returned are valid only as long as their owners keep them.
    const QSet<AbstractResource*> snapshot = impl_->resources;
    for (AbstractResource* resource : snapshot) {
        if ((flags & SkipDetached) && !resource->context())
            continue;
        const QString name = resource->name();
        if ((flags & SkipUnnamed) && name.isEmpty())
            continue;
        if ((flags & SkipOutdated) && resource->isOutdated())
            continue;
        // A null context searches all of them, just as an empty version below matches every
        // version.
        if (context && resource->context() != context)
            continue;
        if (!version.isEmpty() && resource->version() != version)
            continue;
        if (matcher.exactMatch(name))
            found.append(resource);
    }
    return found;
}

QList<AbstractResource*> ResourcesManager_::findResourcesByUrl(const ResourceUrl& url, int mode) const
{
    if (!url.isValid() || url.isAlias())
        return {};
    // This call releases its read lock before the search takes its own. Nesting the two could
    // deadlock behind a waiting writer.
    ResourceContext* context = findContext(url.authority());
    if (!context)
        return {};
    // The leading slash is optional and the path is taken literally: "a.png" gives
    // "\/{0,1}a\.png", which matches "a.png" and "/a.png" but not "aXpng".
    const QRegExp pattern(QStringLiteral("\\/{0,1}") + QRegExp::escape(url.relativePath()), Qt::CaseSensitive);
    const FindFlags flags = mode == 1 ? (SkipUnnamed | SkipDetached) : (SkipUnnamed | SkipDetached | SkipOutdated);
    return findResources(context, pattern, url.version(), flags);
}

AbstractResource* ResourcesManager_::findResourceByUrl(const ResourceUrl& url, int mode) const
{
    const QList<AbstractResource*> found = findResourcesByUrl(url, mode);
    if (found.size() > 1)
        logWarning(ResourceLogChannels::kFindResource, QStringLiteral("findResourceByUrl has more than one result"));
    // The hash set has no defined order, so with several matches the first is an arbitrary one.
    return found.isEmpty() ? nullptr : found.first();
}

// The lock is taken and released within weakPointer, so the notify methods emit without holding
// it.
WeakResourcePtr ResourcesManager_::liveReference(AbstractResource* resource) const
{
    WeakResourcePtr reference = weakPointer(resource);
    if (reference.isNull() || reference.isReleased())
        return WeakResourcePtr();
    return reference;
}

void ResourcesManager_::notifyMetaDataUpdated(AbstractResource* resource, const ResourceMetaData::Key& key)
{
    if (const WeakResourcePtr reference = liveReference(resource); !reference.isNull())
        emit metaDataUpdated(reference, key);
}

void ResourcesManager_::notifyContextChanged(AbstractResource* resource)
{
    if (const WeakResourcePtr reference = liveReference(resource); !reference.isNull())
        emit resourceContextChanged(reference);
}

void ResourcesManager_::notifyOutdatedStateChanged(AbstractResource* resource)
{
    if (const WeakResourcePtr reference = liveReference(resource); !reference.isNull())
        emit resourceOutdatedStateChanged(reference);
}

void ResourcesManager_::notifyRenamed(AbstractResource* resource, const QString& oldName)
{
    if (const WeakResourcePtr reference = liveReference(resource); !reference.isNull())
        emit resourceRenamed(reference, oldName);
}

// ResourcesContainer re-keys its index on this signal and on resourceRenamed; a change of name or
// version that is not announced leaves the entry under its old key.
void ResourcesManager_::notifyUpdated(AbstractResource* resource)
{
    if (const WeakResourcePtr reference = liveReference(resource); !reference.isNull())
        emit resourceUpdated(reference);
}

ResourceContext* ResourcesManager_::createContext(
    const QString& name, AbstractArchive* archive, int kind, ResourceContext* parent)
{
    // Built before the lock is taken, so the constructor does not run under it. Names are not
    // checked for duplicates; findContext then answers whichever it meets first.
    auto* context = new ResourceContext(name, archive, kind, parent);
    QWriteLocker locker(&impl_->lock);
    impl_->contexts.insert(OwnedContext(context, &deleteContext));
    return context;
}

void ResourcesManager_::removeContext(ResourceContext* context)
{
    if (!context)
        return;
    // A probe for the same pointer that never deletes it.
    const OwnedContext probe(context, &keepContext);
    QWriteLocker locker(&impl_->lock);
    auto found = impl_->contexts.find(probe);
    // Erasing runs deleteContext under the write lock. The search compares addresses only, so a
    // pointer that is not in the table is ignored without being followed.
    if (found != impl_->contexts.end())
        impl_->contexts.erase(found);
}

ResourceContext* ResourcesManager_::findContext(const QString& fullName) const
{
    QReadLocker locker(&impl_->lock);
    // A linear scan, because the table is keyed by address and not by name.
    for (const OwnedContext& context : impl_->contexts) {
        if (context->fullName() == fullName)
            return context.get();
    }
    return nullptr;
}

bool ResourcesManager_::hasContext(const QString& name, bool ownNameOnly) const
{
    QReadLocker locker(&impl_->lock);
    for (const OwnedContext& context : impl_->contexts) {
        if (context->fullName(ownNameOnly) == name)
            return true;
    }
    return false;
}

// The registry keeps ownership; removeContext invalidates the pointer in lists returned earlier.
QList<ResourceContext*> ResourcesManager_::contexts() const
{
    QReadLocker locker(&impl_->lock);
    QList<ResourceContext*> result;
    for (const OwnedContext& context : impl_->contexts)
        result.append(context.get());
    return result;
}

ResourcesLoader* ResourcesManager_::loader() const
{
    QReadLocker locker(&impl_->lock);
    return impl_->loader.get();
}

// Needs no lock: the memory manager is a direct member and lives as long as the registry.
MemoryManager* ResourcesManager_::memoryManager() const
{
    return &impl_->memoryManager;
}

void ResourcesManager_::setupMemoryManager(uint64_t budgetBytes, QThread* thread)
{
    // The budget is set before the move, while the object still belongs to its old thread. Qt lets
    // an object be pushed only from the thread it lives on, so call this there when a thread is
    // given; null leaves it where it is.
    impl_->memoryManager.setBudget(budgetBytes);
    if (thread)
        impl_->memoryManager.moveToThread(thread);
}

// Without a manager, before its creation or after its destruction, the lookup finds nothing.
QList<AbstractResource*> findResourcesByUrl(const ResourceUrl& url, int mode)
{
    const ResourcesManager_* manager = ResourcesManager_::instance();
    return manager ? manager->findResourcesByUrl(url, mode) : QList<AbstractResource*>();
}

AbstractResource* findResourceByUrl(const ResourceUrl& url, int mode)
{
    const ResourcesManager_* manager = ResourcesManager_::instance();
    return manager ? manager->findResourceByUrl(url, mode) : nullptr;
}

} // namespace Qvx
