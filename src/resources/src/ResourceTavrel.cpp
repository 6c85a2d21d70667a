/*
 * Answers resource calls for one graph by passing them to the package behind a QPointer, so each
 * such call first has to test whether the package still exists. Loading goes through the package
 * too: `doLoad` loads it, finds the graph by identifier and copies its description, and `doUnload`
 * empties that copy. Once the package is gone, `save` and `relocate` throw, `fileUrl` gives back
 * its hint, the pointer getters return null, and loading and the meta-data upgrade do nothing.
 */
#include "resources/src/ResourceTavrel.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/TavrelMetaDataUpgrade.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/PackageDesc.h"

#include <QCoreApplication>
#include <QPointer>

namespace Qvx {

// The QPointer does not own the package and becomes null by itself when the package is destroyed;
// a raw pointer would dangle there.
struct ResourceTavrel::Impl_
{
    QPointer<ResourceTavrelPackage> package;
    QString identifier;
    TavrelAir::GraphDesc graphDesc;
};

// `package` must not be null, since its name, version and context are read here. Graph "oak" of
// package "wood" gets the name "wood/oak" and the package's version.
ResourceTavrel::ResourceTavrel(const QString& identifier, ResourceTavrelPackage* package)
    : AbstractResource(package->name() + QLatin1Char('/') + identifier, package->version())
    , impl_(std::make_unique<Impl_>())
{
    impl_->package = package;
    impl_->identifier = identifier;
    setContext(package->context());
}

ResourceTavrel::~ResourceTavrel() = default;

const TavrelAir::GraphDesc& ResourceTavrel::graphDesc() const
{
    return impl_->graphDesc;
}

ResourceTavrelPackage* ResourceTavrel::package() const
{
    return impl_->package.data();
}

QString ResourceTavrel::identifier() const
{
    return impl_->identifier;
}

void ResourceTavrel::doLoad()
{
    ResourceTavrelPackage* owner = package();
    if (!owner)
        return;
    owner->load(); // same recursive lock, already held for writing
    const TavrelAir::PackageDesc* description = owner->packageDesc();
    if (!description)
        return;
    for (const TavrelAir::GraphDesc& graph : description->graphs) {
        if (tavrelGraphIdentifier(graph) == impl_->identifier) {
            // Copied by value, because the package destroys its own description in its `doUnload`
            // and a reference into it would then dangle.
            impl_->graphDesc = graph;
            return;
        }
    }
    logDebugError(ResourceLogChannels::kTavrelResource).noquote()
        << QCoreApplication::translate("Qvx::ResourceTavrel", "Graph '%1' not found in package %2")
               .arg(impl_->identifier, owner->resourceUrl().absolute().toString());
}

void ResourceTavrel::doUnload()
{
    impl_->graphDesc = TavrelAir::GraphDesc();
}

uint64_t ResourceTavrel::computeMemorySize() const
{
    return 0; // the package accounts for the bytes
}

QReadWriteLock* ResourceTavrel::readWriteLock() const
{
    ResourceTavrelPackage* owner = package();
    return owner ? owner->readWriteLock() : nullptr;
}

void ResourceTavrel::save(const ResourceUrl& target, const QString& typeName)
{
    ResourceTavrelPackage* owner = package();
    if (!owner)
        throw save_resource_error("can't save a tavrel with a null package");
    owner->save(target, typeName);
}

void ResourceTavrel::relocate(const ResourceUrl& location)
{
    ResourceTavrelPackage* owner = package();
    if (!owner)
        throw relocate_resource_error("can't relocate a tavrel with a null package");
    owner->relocate(location);
}

ResourceMetaData* ResourceTavrel::metaDataStore()
{
    ResourceTavrelPackage* owner = package();
    return owner ? owner->metaDataStore() : nullptr;
}

ResourceUrl ResourceTavrel::fileUrl(const ResourceUrl& hint) const
{
    ResourceTavrelPackage* owner = package();
    return owner ? owner->fileUrl(hint) : hint;
}

// All graphs of a package write to the package's one store, so the graph's name goes into the
// entry name to tell their entries apart; versioning and version pass through unchanged.
ResourceMetaData::Key ResourceTavrel::metaDataKey(const ResourceMetaData::Key& key) const
{
    return ResourceMetaData::Key::described(tavrelGraphEntryName(name(), key.name()), key.versioning(), key.version());
}

void ResourceTavrel::upgradeMetaData(ResourceMetaData::VersionedMap& output, QSet<QString>& unversioned,
    const ResourceMetaData::VersionedMap& input, const QSet<QString>& registeredUnversioned, bool sameVersion,
    bool hadVersion) const
{
    if (ResourceTavrelPackage* owner = package())
        owner->upgradeMetaData(output, unversioned, input, registeredUnversioned, sameVersion, hadVersion);
}

AbstractResource::Usages ResourceTavrel::allowedUsages() const
{
    return Usages(MATERIAL | MASK | TEXTURE | FILTER | PROCEDURAL | GENERATOR);
}

// Gives the package, not this object, and so may be null.
AbstractResource* ResourceTavrel::self()
{
    return package();
}

QString ResourceTavrel::customLabel() const
{
    // Reading the meta data may read the side file first; that does not change what the graph is.
    return const_cast<ResourceTavrel*>(this)->metaData(TavrelMetaDataKeys::guiName()).toString();
}

} // namespace Qvx
