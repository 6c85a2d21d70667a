#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRegExp>
#include <QString>
#include <cstdint>
#include <memory>

class QThread;

namespace Qvx {

class AbstractArchive;
class MemoryManager;
class ResourceContext;
class ResourcesLoader;

// The process-wide registry of live resources: it records every resource an owner holds (it never owns
// them), owns the resource contexts, the loader and the memory manager, and is the one place where resource
// events are announced.
//
// Threads: any thread may call it. One QReadWriteLock guards the resource set, the contexts and the loader;
// it is never held while a signal is emitted (signals go out on the caller's thread, each carrying a weak
// reference that queued receivers lock first). Lock order: this lock, then a resource's name lock (during
// searches), then the memory manager's mutexes (during unregistration). Code holding a resource's content
// lock or a memory-manager mutex must not call the registry.
class ResourcesManager_ : public QObject
{
    Q_OBJECT

public:
    enum FindFlag : uint32_t
    {
        SkipUnnamed = 0x1,
        SkipDetached = 0x2,
        SkipOutdated = 0x4,
    };
    using FindFlags = uint32_t;

    // The budget until start-up sets the real one: 512 MiB.
    static constexpr uint64_t kInitialBudget = 536870912ull;

    ResourcesManager_();
    ~ResourcesManager_() override;

    // Null before creation and after destruction.
    static ResourcesManager_* instance();
    // Registers the meta types the signals need, once per process (the constructor calls it too).
    static void registerMetaTypes();

    // Both throw std::bad_optional_access when the resource has no self reference.
    void registerResource(AbstractResource* resource);
    void unregisterResource(AbstractResource* resource);
    QList<AbstractResource*> resources() const;
    uint32_t resourceCount(ResourceContext* context) const;
    WeakResourcePtr weakPointer(AbstractResource* resource) const;
    // An empty name matches every name; any other must equal the whole name ("*.png" finds only "*.png").
    QList<AbstractResource*> findResources(
        ResourceContext* context, const QString& name, const QByteArray& version, FindFlags flags) const;
    QList<AbstractResource*> findResources(
        ResourceContext* context, const QRegExp& pattern, const QByteArray& version, FindFlags flags) const;
    // mode 1 also finds outdated resources; see the free functions below.
    QList<AbstractResource*> findResourcesByUrl(const ResourceUrl& url, int mode = 0) const;
    AbstractResource* findResourceByUrl(const ResourceUrl& url, int mode = 0) const;
    // The typed lookup below, for callers holding the registry.
    template <typename T> T* findResourceByUrl(const ResourceUrl& url, int mode = 0) const;

    void notifyMetaDataUpdated(AbstractResource* resource, const ResourceMetaData::Key& key);
    void notifyContextChanged(AbstractResource* resource);
    void notifyOutdatedStateChanged(AbstractResource* resource);
    void notifyRenamed(AbstractResource* resource, const QString& oldName);
    void notifyUpdated(AbstractResource* resource);

    ResourceContext* createContext(
        const QString& name, AbstractArchive* archive, int kind = 0, ResourceContext* parent = nullptr);
    // Deletes the context; resources still pointing at it are left alone.
    void removeContext(ResourceContext* context);
    ResourceContext* findContext(const QString& fullName) const;
    bool hasContext(const QString& name, bool ownNameOnly) const;
    QList<ResourceContext*> contexts() const;

    ResourcesLoader* loader() const;
    MemoryManager* memoryManager() const;
    // Sets the budget, then moves the memory manager to `thread`.
    void setupMemoryManager(uint64_t budgetBytes, QThread* thread);

signals:
    void resourceRegistered(Qvx::WeakResourcePtr resource);
    void resourceUnregistered(Qvx::WeakResourcePtr resource);
    void resourceUnregisteredRaw(Qvx::AbstractResource* resource);
    void resourceOutdatedStateChanged(Qvx::WeakResourcePtr resource);
    void resourceContextChanged(Qvx::WeakResourcePtr resource);
    void resourceUpdated(Qvx::WeakResourcePtr resource);
    void resourceRenamed(Qvx::WeakResourcePtr resource, QString oldName);
    void metaDataUpdated(Qvx::WeakResourcePtr resource, Qvx::ResourceMetaData::Key key);

private:
    WeakResourcePtr liveReference(AbstractResource* resource) const;

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

using ResourcesManager = ResourcesManager_;

// Resources named by a URL: the URL's context (by its authority) searched for its path and version. Mode 1
// also finds outdated resources; other modes do not. Invalid and alias URLs find nothing.
QList<AbstractResource*> findResourcesByUrl(const ResourceUrl& url, int mode = 0);
// The first of them; logs on "Find Resource" when there is more than one.
AbstractResource* findResourceByUrl(const ResourceUrl& url, int mode = 0);

namespace detail {
// The restore hook of the typed lookup: what a kind rebuilds from stored version data when no live
// resource of it answers a mode-1 lookup. Each kind specialises it as it comes; the default makes nothing.
template <typename T> struct RestoreFromUrl
{
    static T* restore(const ResourceUrl&) { return nullptr; }
};
} // namespace detail

// The first resource of kind T named by the URL; with mode 1 and none found, what T's restore hook makes.
template <typename T> T* findResourceByUrl(const ResourceUrl& url, int mode = 0)
{
    for (AbstractResource* resource : findResourcesByUrl(url, mode)) {
        if (T* typed = qobject_cast<T*>(resource))
            return typed;
    }
    if (mode == 1 && url.isValid() && !url.isAlias())
        return detail::RestoreFromUrl<T>::restore(url);
    return nullptr;
}

template <typename T> T* ResourcesManager_::findResourceByUrl(const ResourceUrl& url, int mode) const
{
    return Qvx::findResourceByUrl<T>(url, mode);
}

} // namespace Qvx
