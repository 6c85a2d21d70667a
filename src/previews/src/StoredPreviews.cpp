/*
 * Packs preview images into one blob, unpacks it, and moves it between a resource and the disk
 * cache. Saving encodes first, then writes both places under the same variant; loading takes the
 * first source that has bytes and decodes them as a whole. Callers see an empty map for a miss,
 * whether nothing was saved or the bytes did not decode.
 */
#include "previews/src/StoredPreviews.h"

#include "datautils/src/PreviewsUtils.h"
#include "resources/src/ResourceMetaData.h"

#include <QBuffer>
#include <QDataStream>

namespace Qvx {

int storageVariant(int cacheVariant)
{
    // XOR with a constant is reversible, so distinct computation variants stay distinct: 0 becomes
    // 196608 and 1 becomes 196609.
    return cacheVariant ^ 0x30000;
}

ResourceMetaData::Key storedPreviewsKey(int variant)
{
    return ResourceMetaData::Key::described(MetaDataKeys::previews().name(), ResourceMetaData::Key::Versioned, variant);
}

QByteArray encodePreviews(const QMap<QString, QImage>& images)
{
    QMap<QString, QByteArray> encoded;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        if (it.value().isNull())
            continue;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (it.value().save(&buffer, "webp", 95))
            encoded.insert(it.key(), bytes);
    }
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    // An empty map still writes its entry count, so the blob has bytes; it decodes to an empty map
    // again, which a loader sees as a miss.
    stream << encoded;
    return blob;
}

QMap<QString, QImage> decodePreviews(const QByteArray& blob)
{
    QMap<QString, QByteArray> encoded;
    QDataStream stream(blob);
    stream >> encoded;
    if (stream.status() != QDataStream::Ok)
        return {};
    QMap<QString, QImage> images;
    for (auto it = encoded.cbegin(); it != encoded.cend(); ++it) {
        QImage image;
        // One bad image discards those already decoded, so damage leads to a fresh computation
        // instead of a partial set.
        if (!image.loadFromData(it.value()))
            return {};
        images.insert(it.key(), image);
    }
    return images;
}

QMap<QString, QImage> loadStoredPreviews(
    AbstractResource* resource, int variant, const WeakRef<PreviewsLocalCache>& localCache)
{
    if (!resource)
        return {};
    const QImage custom = resource->metaData(MetaDataKeys::customPreview(), QImage()).value<QImage>();
    if (!custom.isNull())
        return { { kDefaultPreviewKey, custom } };
    QByteArray bytes;
    if (LockedRef<PreviewsLocalCache> cache = localCache.lock()) {
        if (std::optional<QByteArray> found = cache->get(ResourceLocalCacheKey { resource, variant }))
            bytes = *found;
    }
    if (bytes.isEmpty()) {
        const ResourceMetaData::Key key = storedPreviewsKey(variant);
        if (resource->hasMetaData(key))
            bytes = resource->metaData(key).toByteArray();
    }
    if (bytes.isEmpty())
        return {};
    return decodePreviews(bytes);
}

void storePreviews(QMap<QString, QImage> images, WeakRef<AbstractResource> resource, int variant,
    WeakRef<PreviewsLocalCache> localCache)
{
    // Encoding needs only the images, so it runs before the lock and does not hold the resource
    // during the slow part.
    const QByteArray blob = encodePreviews(images);
    LockedRef<AbstractResource> target = resource.lock();
    if (!target)
        return;
    target->setMetaData(storedPreviewsKey(variant), blob);
    if (LockedRef<PreviewsLocalCache> cache = localCache.lock())
        cache->put(ResourceLocalCacheKey { target.get(), variant }, blob);
}

} // namespace Qvx
