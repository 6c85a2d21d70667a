/*
 * Keeps one bitmap surface for a file-backed resource, loading it through a chain of readers and
 * writing it back as a bitmap file or in the ".image" format. doLoad fills the surface and records
 * the file's full size, then shrinks the surface if a load size bounds it, so surface size and
 * original size can differ. boundedSurface ties this together for readers: it takes the lock,
 * compares the sizes and loads again under the write lock if they do not fit. Lock, surface and
 * both sizes share one private struct, which the accessors read without locking.
 */
#include "resources/src/ResourceImage.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "log/src/LogManager.h"
#include "resources/src/FreeImageSupport.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceLogChannels.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/SurfaceExporter.h"
#include "resources/src/SurfaceImporter.h"
#include "utils/src/TempDirManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QReadWriteLock>

namespace Qvx {

namespace {
const QString& kChannel = ResourceLogChannels::kResourceImage;

QString withDeviceError(QString message, const ArchiveDevice& device)
{
    if (device.device() && !device.device()->errorString().isEmpty())
        message += QStringLiteral(": ") + device.device()->errorString();
    return message;
}
} // namespace

struct ResourceImage::Impl_
{
    mutable QReadWriteLock lock;
    std::unique_ptr<Image::Surface> surface;
    // Size of the image in its file, set by a successful doLoad and kept after doUnload, so it may
    // outlive the surface.
    QSize originalSize { 0, 0 };
    // Bound for the next doLoad, not a change to the surface already held; a negative side sets no
    // limit.
    QSize loadSize { -1, -1 };
};

ResourceImage::ResourceImage(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
    : AbstractResource(name, version)
    , FromFileResource<ResourceImage>(fileUrl)
    , impl_(std::make_unique<Impl_>())
{
    setContext(context);
}

ResourceImage::~ResourceImage() = default;

Owner<ResourceImage> ResourceImage::create(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
{
    return ownResource(validOrDelete(new ResourceImage(name, fileUrl, context, version)));
}

Owner<ResourceImage> ResourceImage::create(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version, Usages usage)
{
    ResourceImage* image = validOrDelete(new ResourceImage(name, fileUrl, context, version));
    if (image)
        image->setUsage(usage);
    return ownResource(image);
}

Owner<ResourceImage> ResourceImage::createFromSurface(
    const QString& name, ResourceContext* context, const Image::Surface& surface, Usages usage, QString& error)
{
    std::unique_ptr<QTemporaryFile> file = createTemporaryFile(QStringLiteral("image"));
    if (!file) {
        const TempDirManager_* manager = TempDirManager_::instance();
        const TempRoot* root = manager ? manager->currentRoot() : nullptr;
        const QString folder = root && root->path() ? *root->path() : QDir::tempPath();
        error = tr("Failed to write temporary image at %1").arg(folder);
        return {};
    }
    if (!writeImageResourceData(surface, file.get(), error))
        return {}; // the temporary file goes with `file`
    // The version is computed from the file's content, so buffered bytes must be written out and
    // the position put back to the start first.
    file->flush();
    file->seek(0);
    const QByteArray version = contentVersion(file.get());
    ResourceImage* image
        = validOrDelete(new ResourceImage(name, QUrl::fromLocalFile(file->fileName()), context, version));
    if (image)
        image->setUsage(usage);
    Owner<ResourceImage> owner = ownResource(image);
    file->close();
    // Without an image the unique_ptr keeps the file and deletes it on return; it is released only
    // once a parent takes over, or the file would leak.
    if (image)
        file.release()->setParent(image); // removed with the resource
    return owner;
}

ResourceImage* ResourceImage::createFromUrl(const QString& name, const QUrl& url, ResourceContext* context)
{
    return createFromFileUrl<ResourceImage>(name, url, context, ".image");
}

const Image::Surface* ResourceImage::surface() const
{
    return impl_->surface.get();
}

QSize ResourceImage::surfaceSize() const
{
    return impl_->surface ? impl_->surface->size() : QSize(0, 0);
}

QSize ResourceImage::originalSize() const
{
    return impl_->originalSize;
}

void ResourceImage::setLoadSize(const QSize& size)
{
    impl_->loadSize = size;
}

QSize ResourceImage::loadSize() const
{
    return impl_->loadSize;
}

QStringList ResourceImage::nameFilters()
{
    QStringList filters = SurfaceImporter::readableExtensions();
    filters << QStringLiteral("image");
    return filters;
}

bool ResourceImage::loadImageFile(Image::Surface& surface, const ResourceUrl& url)
{
    AbstractArchive* archive = url.archive();
    ArchiveDevice device(archive, url.toArchiveUrl(), QIODevice::ReadOnly);
    if (!device.isOpen() || !device.device()->isReadable()) {
        logError(
            kChannel, withDeviceError(tr("Failed to load image from file %1").arg(url.absolute().toString()), device));
        return false;
    }
    QIODevice* io = device.device();
    const QString suffix = detail::fileSuffix(url.url().path(QUrl::FullyDecoded));
    QString error;
    if (SurfaceImporter().importFromDevice(io, surface, suffix))
        return true;
    // The failed attempt may have moved the read position, so the next reader starts again from
    // the first byte.
    io->seek(0);
    if (readImageResourceData(surface, io, error))
        return true;
    surface.reset();
    // Without a suffix the first attempt already ran without a hint, and another would only repeat
    // it.
    if (!suffix.isEmpty()) {
        io->seek(0);
        SurfaceImporter importer;
        if (importer.importFromDevice(io, surface, QString()))
            return true;
        error = importer.errorString();
    }
    QString message = tr("Failed to load image content from file %1").arg(url.absolute().toString());
    if (!error.isEmpty())
        message += QStringLiteral(": ") + error;
    logError(kChannel, message);
    return false;
}

// Every image passes: an unreadable file shows up only in doLoad, which leaves the image with a
// null surface.
bool ResourceImage::validate()
{
    return true;
}

void ResourceImage::doLoad()
{
    impl_->surface = std::make_unique<Image::Surface>();
    const ResourceUrl url = resolvedFileUrl();
    if (!loadImageFile(*impl_->surface, url)) {
        // Still counts as loaded, with nothing in it: readers must not retry the file on every lock.
        impl_->surface.reset();
        return;
    }
    impl_->originalSize = impl_->surface->size();
    const QSize bound = impl_->loadSize;
    // The casts turn a negative bound into a huge unsigned number: -1 becomes 4294967295, which no
    // side exceeds, so the default of -1 by -1 keeps the full size. With a bound of 512 by -1 an
    // image of 2048 by 1024 fails the width test and goes on to be reduced.
    if (uint32_t(bound.width()) >= uint32_t(impl_->originalSize.width())
        && uint32_t(bound.height()) >= uint32_t(impl_->originalSize.height()))
        return;
    auto reduced = std::make_unique<Image::Surface>();
    if (impl_->surface->resizeToFit(*reduced, uint32_t(bound.width()), uint32_t(bound.height()), Image::Bilinear))
        impl_->surface = std::move(reduced);
}

void ResourceImage::doUnload()
{
    impl_->surface.reset();
}

uint64_t ResourceImage::computeMemorySize() const
{
    if (!impl_->surface || !impl_->surface->hasData())
        return 0;
    // Widened before multiplying: 65536 rows of 262144 bytes make 17179869184, too much for 32
    // bits.
    return uint64_t(impl_->surface->height()) * uint64_t(impl_->surface->rowSize());
}

QReadWriteLock* ResourceImage::readWriteLock() const
{
    return &impl_->lock;
}

void ResourceImage::save(const ResourceUrl& target, const QString& typeName)
{
    // The image must be loaded before it is saved; this is tested before the target is opened,
    // since opening truncates it.
    if (!impl_->surface)
        throw save_resource_error("can't save null image");
    const QString where = target.toArchiveUrl().toString();
    ArchiveDevice device(target.archive(), target.toArchiveUrl(), QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device.isOpen() || !device.device()->isWritable()) {
        logError(kChannel, withDeviceError(tr("Failed to write image at %1").arg(where), device));
        throw save_resource_error("fail to open image file");
    }
    const Image::Surface* image = impl_->surface.get();
    Image::Surface fullSize;
    if (impl_->surface->size() != impl_->originalSize) {
        // Held reduced: saving writes the full-size image, read again from the resource's own file.
        image = loadImageFile(fullSize, resolvedFileUrl()) ? &fullSize : nullptr;
    }
    QString error;
    if (!image) {
        error = tr("Invalid resource image");
    } else if (typeName.isEmpty() || typeName == QLatin1String("image")) {
        // An empty error text stands for success below, so a writer that fails without a message
        // is given one here.
        if (!writeImageResourceData(*image, device.device(), error) && error.isEmpty())
            error = tr("Invalid resource image");
    } else {
        SurfaceExporter exporter;
        if (!exporter.exportToDevice(device.device(), *image, typeName))
            error = exporter.errorString();
    }
    // The archive may store the bytes only when the device goes back to it: a refused close is a failed save.
    if (error.isEmpty() && !device.close())
        error = tr("the archive did not store it");
    if (!error.isEmpty()) {
        logError(kChannel, tr("Failed to save image at %1: %2").arg(where, error));
        throw save_resource_error("fail to save image");
    }
}

void ResourceImage::fileType(QString& suffix, QString& typeName) const
{
    if (!impl_->surface)
        return;
    const QString type
        = Image::isFloatingPoint(impl_->surface->format()) ? QStringLiteral("exr") : QStringLiteral("png");
    suffix = type;
    typeName = type;
}

void ResourceImage::relocate(const ResourceUrl& location)
{
    // The qualified name picks the file-backed base's version; a plain call would land in this
    // override again. The two overrides below do the same.
    FromFileResource<ResourceImage>::relocate(location);
}

ResourceMetaData* ResourceImage::metaDataStore()
{
    return FromFileResource<ResourceImage>::metaDataStore();
}

ResourceUrl ResourceImage::fileUrl(const ResourceUrl& hint) const
{
    return FromFileResource<ResourceImage>::fileUrl(hint);
}

AbstractResource::Usages ResourceImage::allowedUsages() const
{
    return Usages(MATERIAL | ENVIRONMENT | MASK | TEXTURE | PROCEDURAL | LUT);
}

QSize boundedSize(const QSize& size, const QSize& maximum)
{
    if (uint32_t(maximum.width()) >= uint32_t(size.width()) && uint32_t(maximum.height()) >= uint32_t(size.height()))
        return size;
    // An open side becomes the largest int, so the other side alone decides. For 2048 by 1024
    // under 512 by -1 the box is 512 by 2147483647, and keeping the aspect ratio gives 512 by 256.
    QSize box(maximum.width() < 0 ? 2147483647 : maximum.width(), maximum.height() < 0 ? 2147483647 : maximum.height());
    QSize scaled = size;
    scaled.scale(box, Qt::KeepAspectRatio);
    return scaled;
}

const Image::Surface* boundedSurface(ResourceImage* image, ResourceLockGuard& guard, const QSize& maximum)
{
    guard = ResourceLockGuard(ResourceLockGuard::TryRead, image, -1);
    if (!guard.isLocked())
        return nullptr;
    // The wanted size is worked out from the full size, so an image reduced for one caller is
    // loaded anew for another whose bound gives a different size. boundedSize must round as
    // resizeToFit does, or the sizes would never match and each call would load again.
    if (!image->isLoaded() || !image->surface()
        || image->surfaceSize() != boundedSize(image->originalSize(), maximum)) {
        if (!guard.relockForWrite(-1))
            return nullptr;
        if (image->isLoaded())
            image->unload();
        image->setLoadSize(maximum);
        image->load();
    }
    // The surface belongs to the image and a later load or unload replaces it, so the pointer is
    // good only while the caller keeps guard locked.
    const Image::Surface* surface = image->surface();
    return surface && surface->hasData() ? surface : nullptr;
}

const Image::Surface* fullSizeSurface(ResourceImage* image, ResourceLockGuard& guard)
{
    return boundedSurface(image, guard, QSize(-1, -1));
}

QString imageFileFilter()
{
    // With the filters png and image the pattern part reads "*.png *.image": the first star comes
    // from the format, the rest from the join.
    return QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("Qvx::ResourceImage", "Image Files"),
        QStringLiteral("*.%1").arg(ResourceImage::nameFilters().join(QStringLiteral(" *."))));
}

Owner<ResourceImage> ownImage(
    const QString& name, const QUrl& url, ResourceContext* context, AbstractResource::Usages usage)
{
    ResourceImage* image = ResourceImage::createFromUrl(name, url, context);
    if (image)
        image->setUsage(usage);
    return ownResource(image);
}

} // namespace Qvx
