/*
 * Keeps resources in a multimap keyed by version bytes and name, so that an equal one is
 * recognised on insertion and handed back. Construction obtains a context from the manager and
 * subscribes to its update and rename signals, and each signal for this context rebuilds the
 * index, because both key parts come from the resources themselves. Owners stay inside, and
 * callers receive weak references that they lock before use. Teardown runs the other way:
 * resources first, then the context, then the archive and its folder.
 */
#include "resources/src/ResourcesContainer.h"

#include "archive/src/FileSystemArchive.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourcesContainerImpl.h"
#include "resources/src/ResourcesManager.h"
#include "utils/src/TempDirManager.h"

#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

namespace Qvx {

namespace {

// The key is a snapshot: a later change of name or version leaves the entry under its old key
// until onResourceUpdated rebuilds the index.
ResourcesContainer::Impl_::Key keyOf(AbstractResource* resource)
{
    return { resource->version(), resource->name() };
}

} // namespace

ResourcesContainer::Impl_::Impl_(const QString& name, int kind, FileSystemArchive* given)
{
    FileSystemArchive* archive = given;
    if (!archive) {
        temporaryFolder = createTemporaryDir(QStringLiteral("resource-container"));
        if (!temporaryFolder || !temporaryFolder->isValid())
            throw std::runtime_error(
                QStringLiteral("Failed to create a temp dir for ResourceContainer %1").arg(name).toStdString());
        auto own = std::make_shared<FileSystemArchive>(
            QUrl::fromLocalFile(temporaryFolder->path()), AbstractArchive::ReadWrite);
        if (own->mount())
            ownArchive = std::move(own);
        archive = ownArchive.get();
    }
    ResourcesManager_* manager = ResourcesManager_::instance();
    // The manager must already exist here; its pointer is used unchecked. The context belongs to
    // the manager, so the destructor hands it back through removeContext.
    context = manager->createContext(name, archive, kind, nullptr);
    connect(manager, &ResourcesManager_::resourceUpdated, this, &Impl_::onResourceUpdated);
    // The old name is not needed, because the slot recomputes every key.
    connect(manager, &ResourcesManager_::resourceRenamed, this,
        [this](const WeakResourcePtr& resource, const QString&) { onResourceUpdated(resource); });
}

ResourcesContainer::Impl_::~Impl_()
{
    // Each owner releases its resource (waiting for uses in progress) before the context goes.
    decltype(index) released;
    {
        // Only the swap happens under the mutex, so anything triggered by releasing a resource can
        // still take it.
        std::lock_guard<std::mutex> locker(mutex);
        released.swap(index);
    }
    released.clear();
    // Without a manager there is nothing to remove: its destructor has already deleted its
    // contexts.
    if (ResourcesManager_* manager = ResourcesManager_::instance())
        manager->removeContext(context);
    // The archive goes before the folder it was mounted on.
    ownArchive.reset();
    temporaryFolder.reset();
}

WeakRef<AbstractResource> ResourcesContainer::Impl_::findEqual(const Key& key, AbstractResource* resource) const
{
    // Resources of different classes may share a key, so the whole range is walked. Comparing meta
    // objects asks for the same class; a base or derived class with its own meta object does not
    // count.
    const auto range = index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        AbstractResource* stored = it->second.get();
        if (!stored || stored->metaObject() != resource->metaObject())
            continue;
        WeakRef<AbstractResource> ref = it->second.weakRef();
        // The search ends with null here, so add stores the newcomer beside the dying entry under
        // the same key.
        if (ref.isReleased())
            return {};
        return ref;
    }
    return {};
}

void ResourcesContainer::Impl_::onResourceUpdated(const WeakResourcePtr& reference)
{
    const LockedRef<AbstractResource> resource = reference.lock();
    // The manager announces changes for every context; those of others cannot affect this index.
    if (!resource || resource->context() != context)
        return;
    std::lock_guard<std::mutex> locker(mutex);
    std::vector<Owner<AbstractResource>> owners;
    owners.reserve(index.size());
    // Map keys cannot be changed in place and the signal does not tell the old key, so all entries
    // are taken out and inserted again. For example, ("1", "a") renamed to "c" moves from before
    // ("1", "b") to after it. Empty owners are dropped on the way.
    for (auto& entry : index)
        owners.push_back(std::move(entry.second));
    index.clear();
    for (Owner<AbstractResource>& owner : owners) {
        if (AbstractResource* stored = owner.get()) {
            const Key key = keyOf(stored);
            index.emplace(key, std::move(owner));
        }
    }
}

ResourcesContainer::ResourcesContainer(const QString& name, int kind, FileSystemArchive* archive)
    : impl_(std::make_unique<Impl_>(name, kind, archive))
{
}

ResourcesContainer::~ResourcesContainer() = default;

WeakRef<AbstractResource> ResourcesContainer::add(Owner<AbstractResource> owner, int flags)
{
    AbstractResource* resource = owner.get();
    if (!resource)
        return {};
    // The index is read and written under the mutex; the calls out to the resources run without it, because
    // they may emit the signals whose slot takes it.
    const auto stored = [this, resource] {
        std::lock_guard<std::mutex> locker(impl_->mutex);
        return impl_->findEqual(keyOf(resource), resource);
    };
    if (WeakRef<AbstractResource> existing = stored(); !existing.isNull()) {
        if (const LockedRef<AbstractResource> kept = existing.lock()) {
            // A class without Q_OBJECT shares its base's meta object, so findEqual can pair two
            // different C++ types; usage is synchronised only between identical ones.
            if (typeid(*kept.get()) == typeid(*resource))
                kept->syncUsage(resource);
            // A newcomer without usage flags clears those of the stored resource.
            if (resource->usage() == AbstractResource::Usages() && kept->usage() != AbstractResource::Usages())
                kept->setUsage(AbstractResource::Usages());
        }
        return existing;
    }
    // Set before the resource is indexed, because onResourceUpdated ignores resources whose
    // context is not this one.
    resource->setContext(impl_->context);
    if (flags & SaveIntoContainer)
        resource->saveToArchive(impl_->context->archive(), ResourceSaveOptions());

    std::lock_guard<std::mutex> locker(impl_->mutex);
    // Another thread may have stored an equal resource meanwhile.
    if (WeakRef<AbstractResource> existing = impl_->findEqual(keyOf(resource), resource); !existing.isNull())
        return existing;
    // Taken before the move empties the owner. The key is computed afresh below, so a name or
    // version changed during saving is the one indexed.
    WeakRef<AbstractResource> reference = owner.weakRef();
    impl_->index.emplace(keyOf(resource), std::move(owner));
    return reference;
}

ResourceContext* ResourcesContainer::context() const
{
    return impl_->context;
}

void ResourcesContainer::forEach(const std::function<void(AbstractResource*)>& function) const
{
    std::vector<WeakRef<AbstractResource>> references;
    {
        std::lock_guard<std::mutex> locker(impl_->mutex);
        references.reserve(impl_->index.size());
        for (const auto& entry : impl_->index)
            references.push_back(entry.second.weakRef());
    }
    // The lock keeps each resource alive during its call; one released since the copy is skipped.
    for (const WeakRef<AbstractResource>& reference : references) {
        if (const LockedRef<AbstractResource> resource = reference.lock())
            function(resource.get());
    }
}

QString ResourcesContainer::temporaryFolderPath() const
{
    return impl_->temporaryFolder ? impl_->temporaryFolder->path() : QString();
}

int ResourcesContainer::size() const
{
    std::lock_guard<std::mutex> locker(impl_->mutex);
    return static_cast<int>(impl_->index.size());
}

} // namespace Qvx
