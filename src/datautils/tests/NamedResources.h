#pragma once

// A resource registry of the test's own holding named resources of an empty kind, so that URLs in documents
// can be resolved to labels.

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"

#include <QReadWriteLock>
#include <memory>
#include <vector>

namespace DataUtilsTest {

class NamedResource : public Qvx::AbstractResource
{
public:
    NamedResource(const QString& name, Qvx::ResourceContext* context, const QString& label)
        : AbstractResource(name, QByteArray())
        , label_(label)
    {
        setContext(context);
    }
    void doLoad() override { }
    void doUnload() override { }
    uint64_t computeMemorySize() const override { return 0; }
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    Qvx::ResourceMetaData* metaDataStore() override { return nullptr; }
    Qvx::ResourceUrl fileUrl(const Qvx::ResourceUrl& hint) const override { return hint; }
    Usages allowedUsages() const override { return Usages(MATERIAL); }
    QString customLabel() const override { return label_; }

private:
    QString label_;
    mutable QReadWriteLock lock_;
};

class NamedResources
{
public:
    NamedResources()
        : registry(std::make_unique<Qvx::ResourcesManager_>())
        , shelf(registry->createContext(QStringLiteral("shelf"), nullptr))
    {
    }
    ~NamedResources()
    {
        owners.clear();
        registry.reset();
    }
    // Named `name` in the shelf context, shown as `label` (its name's last part when empty).
    Qvx::AbstractResource* add(const QString& name, const QString& label = QString())
    {
        auto* resource = new NamedResource(name, shelf, label);
        owners.emplace_back(Qvx::ownResource<Qvx::AbstractResource>(resource));
        return resource;
    }

    std::unique_ptr<Qvx::ResourcesManager_> registry;
    Qvx::ResourceContext* shelf;
    std::vector<Qvx::Owner<Qvx::AbstractResource>> owners;
};

} // namespace DataUtilsTest
