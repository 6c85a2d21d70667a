/*
 * Makes previews of images from two starting points, a bitmap source in a document or an image
 * resource, and both end in the same computation. The requesting side finds the resource and hands
 * over a weak reference; the pixels are touched only when compute() runs, which reads or loads the
 * image under its lock, resizes it if needed and converts it. A bitmap that cannot be found
 * travels through as an empty reference.
 */
#include "previewengines/src/ResImage.h"

#include "data/src/DataContext.h"
#include "data/src/HashVisitor.h"
#include "data/src/Object.h"
#include "datautils/src/PreviewsUtils.h"
#include "image/src/QImageConversion.h"
#include "k7widgets/src/ImageHelpers.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "previewengines/src/ResourceVersionHash.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QIcon>

namespace Qvx::PreviewEngines {

namespace {

const QString kInvalidImage = QStringLiteral("style:/previewengines/images/invalid_image.png");

// A resource without a self reference gives the same empty reference as null does, so it too ends
// as the invalid-image picture.
WeakRef<AbstractResource> weakOf(AbstractResource* resource)
{
    return resource && resource->hasSelfReference() ? resource->selfReference() : WeakRef<AbstractResource>();
}

class ResImageComputation : public IPreviewsComputation
{
public:
    explicit ResImageComputation(WeakRef<AbstractResource> image)
        : image_(std::move(image))
    {
    }

    QMap<QString, QImage> compute(const PreviewComputationHints& hints) override
    {
        QMap<QString, QImage> previews;
        // Null stands for a released resource, one that is not an image and an empty surface
        // alike, so the map gets its default entry in each case.
        const QImage picture = imagePreview(hints.size);
        if (!picture.isNull())
            previews.insert(kDefaultPreviewKey, picture);
        else
            previews.insert(kDefaultPreviewKey, invalidImage(hints.size));
        return previews;
    }

private:
    QImage imagePreview(const QSize& target) const
    {
        // Held from before the load until the surface is converted: an unload elsewhere cannot free it.
        const LockedRef<AbstractResource> locked = image_.lock();
        auto* image = qobject_cast<ResourceImage*>(locked.get());
        if (!image)
            return {};
        ResourceLockGuard guard(ResourceLockGuard::Read, image, true);
        if (!guard.isLocked()) {
            // Nothing has loaded it yet: it is loaded straight at the preview size.
            guard.relockForWrite();
            // The size must be set before load(), which it steers; the write lock is needed
            // because both change the image.
            image->setLoadSize(target);
            image->load();
        }
        const Image::Surface* surface = image->surface();
        if (!surface || surface->width() <= 0 || surface->height() <= 0)
            return {};
        const QSize current(surface->width(), surface->height());
        // The image may already have been loaded at another size, so the size wanted for this
        // target is compared with the one held. If the resize fails, the surface goes out at its
        // current size.
        if (boundedSize(image->originalSize(), target) != current) {
            Image::Surface reduced;
            if (surface->resize(reduced, ResImage::fitted(current, target)))
                return Image::toQImage(reduced);
        }
        return Image::toQImage(*surface);
    }

    static QImage invalidImage(const QSize& size)
    {
        const QImage icon = QIcon(kInvalidImage).pixmap(size, QIcon::Normal, QIcon::Off).toImage();
        return flattenOnCheckerboard(icon.isNull() ? QImage(size, QImage::Format_ARGB32_Premultiplied) : icon);
    }

    WeakRef<AbstractResource> image_;
};

} // namespace

QSize ResImage::fitted(const QSize& size, const QSize& box)
{
    const qint64 w = size.width();
    const qint64 h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    // Cross-multiplying compares the aspect ratios without fractions, in 64 bits so that large
    // sides do not overflow. For 400x200 in 128x128, 128*200 = 25600 is below 128*400 = 51200, so
    // the width fills the box and the height is 25600/400 = 64.
    if (qint64(box.width()) * h < qint64(box.height()) * w)
        return QSize(box.width(), int(qint64(box.width()) * h / w));
    return QSize(int(qint64(box.height()) * w / h), box.height());
}

uint64_t ResImage::stateHash(const Object& object)
{
    HashVisitor visitor({}, 0);
    object.accept(visitor);
    return visitor.result();
}

IPreviewsComputation* ResImage::createComputation(const Object& object, const PreviewComputationHints&)
{
    const PaintData::DataSourceBitmap* source = object.as<PaintData::DataSourceBitmap>();
    AbstractResource* resource = nullptr;
    const std::string text = source->bitmap ? source->bitmap->urlToBitmapRes : std::string();
    if (!text.empty()) {
        DataContext* context = object.context();
        const ResourceUrl url = ResourceUrl::fromString(
            QString::fromStdString(text), context ? static_cast<ResourceContext*>(context->userData()) : nullptr);
        if (url.isValid())
            resource = findResourceByUrl(url, 1);
    }
    return new ResImageComputation(weakOf(resource));
}

uint64_t ResImage::stateHash(AbstractResource* resource)
{
    return resourceVersionHash(resource);
}

IPreviewsComputation* ResImage::createComputation(AbstractResource* resource, const PreviewComputationHints&)
{
    // Unlike the overload for objects, a resource of the wrong kind gets no computation at all.
    if (!qobject_cast<ResourceImage*>(resource))
        return nullptr;
    return new ResImageComputation(weakOf(resource));
}

} // namespace Qvx::PreviewEngines
