/*
 * Gives tests a resource with no payload: loading and unloading do nothing and its size is zero,
 * so a test deals with identity, lock and meta data alone. The second class adds no behaviour,
 * just a meta object of its own, so code that sorts resources by class sees two kinds.
 */
#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"

#include <QReadWriteLock>
#include <memory>

namespace Qvx::test {

// A resource of nothing but a name, a version and its meta data.
class NamedResource : public AbstractResource
{
    Q_OBJECT

public:
    NamedResource(const QString& name, const QByteArray& version)
        : AbstractResource(name, version)
    {
    }
    void doLoad() override { }
    void doUnload() override { }
    uint64_t computeMemorySize() const override { return 0; }
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    ResourceMetaData* metaDataStore() override
    {
        // Built from the version on the first call, then kept, so later calls return the same
        // object.
        if (!store_)
            store_ = std::make_unique<ResourceMetaData>(version());
        return store_.get();
    }
    ResourceUrl fileUrl(const ResourceUrl& hint) const override { return hint; }
    Usages allowedUsages() const override { return Usages(TEXTURE | MASK | MATERIAL); }

private:
    // Mutable because the const readWriteLock() hands out a non-const pointer to it.
    mutable QReadWriteLock lock_;
    std::unique_ptr<ResourceMetaData> store_;
};

// The same, as a second class.
class OtherNamedResource : public NamedResource
{
    Q_OBJECT

public:
    using NamedResource::NamedResource;
};

} // namespace Qvx::test
