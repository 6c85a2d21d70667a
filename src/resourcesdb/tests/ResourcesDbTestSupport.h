/*
 * Builds real resources without files or content, so that database tests can run on a small, known
 * set. A Registry owns a resources manager for the length of a test; add() turns a ResourceSpec
 * into a FakeResource in the named context, gives it usages and meta data, and keeps its owner.
 * The resources live until destroy() or the end of the Registry.
 */
#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"

#include <QReadWriteLock>
#include <QStringList>
#include <memory>
#include <ostream>

// Lets GoogleTest print a QString as readable text in failures. It stands outside the namespaces
// because it is found through the namespace of QString, the global one.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Qvx::ResourcesDBTest {

// A resource that holds nothing: what the database sees of it is its name, context, usages and meta data.
class FakeResource : public AbstractResource
{
    Q_OBJECT

public:
    FakeResource(const QString& name, ResourceContext* context)
        : AbstractResource(name, QByteArray())
    {
        setContext(context);
    }

    void doLoad() override { }
    void doUnload() override { }
    uint64_t computeMemorySize() const override { return 0; }
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    ResourceMetaData* metaDataStore() override
    {
        // Made on first use and kept, so later calls return the same store with what was written
        // before.
        if (!store_)
            store_ = std::make_unique<ResourceMetaData>(version());
        return store_.get();
    }
    ResourceUrl fileUrl(const ResourceUrl& hint) const override { return hint; }
    Usages allowedUsages() const override { return Usages(ANY_USAGE); }

private:
    // Mutable because the const readWriteLock() hands out a pointer through which the lock can be
    // changed.
    mutable QReadWriteLock lock_;
    std::unique_ptr<ResourceMetaData> store_;
};

// What a fixture resource is made of.
struct ResourceSpec
{
    QString name;
    QString context; // empty: none
    int usages = 0;
    QStringList keywords = {};
    QString category = {};
    QString shelfPath = {};
};

// Empty fields are skipped, so the resource lacks that key instead of holding an empty value.
inline void describe(AbstractResource& resource, const ResourceSpec& spec)
{
    resource.setUsage(AbstractResource::Usages(spec.usages));
    if (!spec.keywords.isEmpty())
        resource.setMetaData(MetaDataKeys::resourceKeywords(), spec.keywords);
    if (!spec.category.isEmpty())
        resource.setMetaData(MetaDataKeys::resourceCategory(), spec.category);
    if (!spec.shelfPath.isEmpty())
        resource.setMetaData(MetaDataKeys::relativeShelfPath(), spec.shelfPath);
}

// A registry for the length of one test, with its resources and contexts.
struct Registry
{
    Registry()
        : manager(std::make_unique<ResourcesManager_>())
    {
    }
    ~Registry()
    {
        // The owners go first, so that the resources are released while the manager still exists.
        owners.clear();
        manager.reset();
    }

    ResourceContext* context(const QString& name)
    {
        if (name.isEmpty())
            return nullptr;
        // Specs that name the same context share one; it is created for the first of them.
        if (ResourceContext* found = manager->findContext(name))
            return found;
        return manager->createContext(name, nullptr);
    }
    FakeResource* add(const ResourceSpec& spec)
    {
        auto* resource = new FakeResource(spec.name, context(spec.context));
        describe(*resource, spec);
        // From here the owner holds the resource; the pointer returned is only borrowed.
        owners.push_back(std::make_unique<Owner<AbstractResource>>(ownResource<AbstractResource>(resource)));
        return resource;
    }
    // Releases the resource's owner: the resource is destroyed and unregistered.
    void destroy(AbstractResource* resource)
    {
        for (auto it = owners.begin(); it != owners.end(); ++it) {
            if ((*it)->get() == resource) {
                // Erasing ends the validity of the iterator, so the loop must stop here. Later
                // owners move down by one index.
                owners.erase(it);
                return;
            }
        }
    }

    std::unique_ptr<ResourcesManager_> manager;
    std::vector<std::unique_ptr<Owner<AbstractResource>>> owners;
};

} // namespace Qvx::ResourcesDBTest
