#pragma once

// The previews of a resource kept across runs: in its meta data ("previews", versioned by the storage
// variant) and in the local disk cache, both holding one blob (a QDataStream map of preview name to a
// quality-95 WebP image); a custom image chosen by the user ("custom-preview") overrides both. Both
// functions reach the resource and the cache only through weak references, locked for each access.

#include "previews/src/ResourceLocalCacheKey.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/WeakRef.h"

#include <QImage>
#include <QMap>
#include <QString>

namespace Qvx {

// A computation's cacheVariant XOR 0x30000: the default -1 gives -196,609.
int storageVariant(int cacheVariant);

// Custom preview, else local cache, else meta data; an empty map when none holds a set that decodes
// whole. Called on the Preview Thread, and on the main thread for the custom-preview state hash.
QMap<QString, QImage> loadStoredPreviews(
    AbstractResource* resource, int variant, const WeakRef<PreviewsLocalCache>& localCache);

// The blob of the images (null images left out, images that cannot be encoded left out).
QByteArray encodePreviews(const QMap<QString, QImage>& images);
// An empty map when the blob does not decode or any image in it fails to load.
QMap<QString, QImage> decodePreviews(const QByteArray& blob);

// Writes the blob into the resource's meta data and the local cache; nothing when the resource is gone.
// The body of a task on Qt's global thread pool.
void storePreviews(QMap<QString, QImage> images, WeakRef<AbstractResource> resource, int variant,
    WeakRef<PreviewsLocalCache> localCache);

// The meta-data key of stored previews under a variant.
ResourceMetaData::Key storedPreviewsKey(int variant);

} // namespace Qvx
