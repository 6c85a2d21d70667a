#pragma once

#include "image/src/Surface.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/FromFileResource.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourcesManager.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace Qvx {

class ResourceLockGuard;

// A bitmap resource: textures, masks, environment maps, look-up tables. Its content is one surface read from
// a bitmap file (any format FreeImage reads) or an ".image" file, the content deciding. It may be held
// reduced (the load size) while it remembers its file's full size; saving always writes the full size.
//
// Threads: as every resource. The size accessors and setLoadSize do not lock: callers hold the content
// lock through a ResourceLockGuard. The file URL is read under the file lock of FromFileResource.
class ResourceImage : public AbstractResource, public FromFileResource<ResourceImage>
{
    Q_OBJECT

public:
    ResourceImage(const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);
    ~ResourceImage() override;

    // An owner of a new valid image, or an empty one.
    static Owner<ResourceImage> create(
        const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);
    static Owner<ResourceImage> create(
        const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version, Usages usage);
    // Writes the surface to a temporary ".image" file that lives and dies with the resource.
    static Owner<ResourceImage> createFromSurface(
        const QString& name, ResourceContext* context, const Image::Surface& surface, Usages usage, QString& error);
    // A new, not yet owned image of the file at `url` (an absolute archive URL), versioned by its content
    // ("<sha1>.image"), with its "originUrl" property set; null when the file cannot be read.
    static ResourceImage* createFromUrl(const QString& name, const QUrl& url, ResourceContext* context);

    const Image::Surface* surface() const;
    QSize surfaceSize() const;
    QSize originalSize() const;
    void setLoadSize(const QSize& size);
    QSize loadSize() const;

    // Every suffix the bitmap reader takes, then "image".
    static QStringList nameFilters();
    // Reads the file behind a resource URL into an empty surface: as a bitmap, then as an ".image" file, then
    // as a bitmap once more without the suffix's hint.
    static bool loadImageFile(Image::Surface& surface, const ResourceUrl& url);

    // --- the resource operations ---
    bool validate() override;
    void doLoad() override;
    void doUnload() override;
    uint64_t computeMemorySize() const override;
    QReadWriteLock* readWriteLock() const override;
    void save(const ResourceUrl& target, const QString& typeName) override;
    void fileType(QString& suffix, QString& typeName) const override;
    void relocate(const ResourceUrl& location) override;
    ResourceMetaData* metaDataStore() override;
    ResourceUrl fileUrl(const ResourceUrl& hint) const override;
    Usages allowedUsages() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The size a load under `maximum` gives for a file image of `size`; a negative side bounds nothing.
QSize boundedSize(const QSize& size, const QSize& maximum);

// The image at its full size, under its read lock (or its write lock when it had to be loaded again at that size),
// which `guard` keeps; waits without time-out. Null when there is no lock or no surface.
const Image::Surface* fullSizeSurface(ResourceImage* image, ResourceLockGuard& guard);
// The same at boundedSize of the full size and `maximum`.
const Image::Surface* boundedSurface(ResourceImage* image, ResourceLockGuard& guard, const QSize& maximum);

// "Image Files (*.png *.jpg ... *.image)" for file dialogs.
QString imageFileFilter();

// An owner of the image at `url` with `usage` set, or an empty one.
Owner<ResourceImage> ownImage(
    const QString& name, const QUrl& url, ResourceContext* context, AbstractResource::Usages usage);

// The image that a mode-1 lookup of a missing versioned URL rebuilds from stored version data: the
// orphanage's (ResourceOrphanage.h). Null without orphanage, version or data.
ResourceImage* restoreImageFromCache(const ResourceUrl& url);

namespace detail {
template <> struct RestoreFromUrl<ResourceImage>
{
    static ResourceImage* restore(const ResourceUrl& url) { return restoreImageFromCache(url); }
};
} // namespace detail

} // namespace Qvx
