#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourcesManager.h"

#include <QString>
#include <memory>

namespace TavrelAir {
class GraphDesc;
} // namespace TavrelAir

namespace Qvx {

class ResourceTavrelPackage;

// The resource of one graph of a procedural-material package: what shelves list, documents reference and
// previews render. It has no file of its own: its package (its Qt parent and owner) lends it the content
// lock, the meta-data store, the file URL and the storage. Its name is the package's name, "/" and the graph
// identifier; while loaded it holds a copy of the package's description of the graph.
//
// Threads: as every resource; `graphDesc` is read under the (shared) content lock. Only the package
// constructs graphs.
class ResourceTavrel : public AbstractResource
{
    Q_OBJECT

public:
    ResourceTavrel(const QString& identifier, ResourceTavrelPackage* package);
    ~ResourceTavrel() override;

    // The copy of the graph's description; empty while unloaded or when the package lacks the graph.
    const TavrelAir::GraphDesc& graphDesc() const;
    // Null once the package object is gone.
    ResourceTavrelPackage* package() const;
    QString identifier() const;

    // --- the resource operations ---
    void doLoad() override;
    void doUnload() override;
    uint64_t computeMemorySize() const override;
    QReadWriteLock* readWriteLock() const override;
    void save(const ResourceUrl& target, const QString& typeName) override;
    void relocate(const ResourceUrl& location) override;
    ResourceMetaData* metaDataStore() override;
    ResourceUrl fileUrl(const ResourceUrl& hint) const override;
    ResourceMetaData::Key metaDataKey(const ResourceMetaData::Key& key) const override;
    void upgradeMetaData(ResourceMetaData::VersionedMap& output, QSet<QString>& unversioned,
        const ResourceMetaData::VersionedMap& input, const QSet<QString>& registeredUnversioned, bool sameVersion,
        bool hadVersion) const override;
    Usages allowedUsages() const override;
    AbstractResource* self() override;
    QString customLabel() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The graph that a mode-1 lookup of a missing versioned URL brings back from the version data a project
// carries (TavrelOrphanRestore.cpp): its package, named by the path's first component, saved into the
// orphanage and kept there. Null without orphanage, version, data, package or graph.
ResourceTavrel* restoreTavrelFromOrphanage(const ResourceUrl& url);

namespace detail {
template <> struct RestoreFromUrl<ResourceTavrel>
{
    static ResourceTavrel* restore(const ResourceUrl& url) { return restoreTavrelFromOrphanage(url); }
};
} // namespace detail

} // namespace Qvx
