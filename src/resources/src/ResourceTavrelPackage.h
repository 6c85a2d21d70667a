#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/FromFileResource.h"
#include "resources/src/LockedRef.h"
#include "resources/src/Owner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <utility>
#include <vector>

namespace TavrelAir {
class PackageDesc;
} // namespace TavrelAir

namespace Qvx {

class ResourceTavrel;

// The resource of a compiled procedural-material package (a ".tvar" file: a 7z archive, possibly wrapped).
// Each graph of the package with at least one image output is a ResourceTavrel of its own, a Qt child of the
// package, owned by it and registered with it. Which graphs there are is kept in the package's meta data
// ("graph-id_list") and worked out from the package's XML alone when missing or stale, so creating a package
// never reads its compiled data. While loaded the package holds the file's bytes and its description.
//
// Threads: as every resource. The package and all its graphs share one recursive content lock (a graph's
// load, run with that lock's write side held, loads the package under it). `packageDesc` is read under that
// lock. The graph list is written once, by the first successful `validate`, before an owner takes the
// package, and only read afterwards.
class ResourceTavrelPackage : public AbstractResource, public FromFileResource<ResourceTavrelPackage>
{
    Q_OBJECT

public:
    // What `readDescription` reads.
    enum DescriptionMode : int
    {
        XmlOnly = 0, // the description text alone: graphs, inputs and outputs, nothing to render
        WholePackage = 1, // the whole package through the linker
    };

    ResourceTavrelPackage(
        const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);
    ~ResourceTavrelPackage() override;

    // An owner of a new valid package (registered with its graphs), or an empty one.
    static Owner<ResourceTavrelPackage> create(
        const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);
    // A new package for the file at `url` whose version is the SHA-1 of the file's bytes in lower-case hex and
    // ".tvar", with the Qt property "originUrl" set to the URL; null when the file cannot be read or is no
    // valid package. Neither registered nor owned: wrap it in an Owner.
    static ResourceTavrelPackage* createFromUrl(const QString& name, const QUrl& url, ResourceContext* context);
    // The package named by the first part of `text` ("<package>/..."), and its graph whose name is `text`, else
    // whose package name, "/" and label are `text`, else null.
    static std::pair<Owner<ResourceTavrelPackage>, ResourceTavrel*> createForGraph(
        const QString& text, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);

    // The graph resources in package order, each locked (a destroyed one gives a null reference).
    std::vector<LockedRef<ResourceTavrel>> graphs() const;
    // The description of the loaded package, or null; the caller holds the content lock.
    TavrelAir::PackageDesc* packageDesc() const;

    static QStringList fileExtensions();

    // Reads the description of the package file at `url` (see DescriptionMode); copies the package bytes
    // (unwrapped) into `bytes` when given. Null, after logging on "TavrelResource", when the file cannot be
    // read or, in XmlOnly mode, holds no readable description.
    static std::unique_ptr<TavrelAir::PackageDesc> readDescription(
        const ResourceUrl& url, int mode, QByteArray* bytes = nullptr);

    // --- the resource operations ---
    bool validate() override;
    void doLoad() override;
    void doUnload() override;
    uint64_t computeMemorySize() const override;
    QReadWriteLock* readWriteLock() const override;
    void save(const ResourceUrl& target, const QString& typeName) override;
    void relocate(const ResourceUrl& location) override;
    ResourceMetaData* metaDataStore() override;
    ResourceUrl fileUrl(const ResourceUrl& hint) const override;
    void upgradeMetaData(ResourceMetaData::VersionedMap& output, QSet<QString>& unversioned,
        const ResourceMetaData::VersionedMap& input, const QSet<QString>& registeredUnversioned, bool sameVersion,
        bool hadVersion) const override;
    void inheritMetaData(AbstractResource* source) override;
    Usages allowedUsages() const override;
    bool setContext(ResourceContext* context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
