/*
 * Derives the cache file name from a resource and a storage variant; a null resource adds no
 * bytes, so all such keys share one name.
 */
#include "previews/src/ResourceLocalCacheKey.h"

#include "resources/src/AbstractResource.h"

#include <QCryptographicHash>

namespace Qvx {

QByteArray cacheKey(const ResourceLocalCacheKey& key)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (key.resource) {
        hash.addData(key.resource->version());
        hash.addData(QByteArray::number(key.variant));
        if (key.resource->self())
            hash.addData(key.resource->name().toUtf8());
    }
    return hash.result().toHex();
}

} // namespace Qvx
