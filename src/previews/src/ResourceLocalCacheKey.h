#pragma once

#include "utils/src/LocalCache.h"

#include <QByteArray>

namespace Qvx {

class AbstractResource;

// The key of one resource's stored previews under one storage variant. Its file name is the lowercase
// hexadecimal SHA-1 of the version bytes, the variant in decimal and, while the resource's owning resource
// exists, the resource name in UTF-8: the context takes no part, so two shelves holding the same resource
// share one file.
struct ResourceLocalCacheKey
{
    AbstractResource* resource = nullptr;
    int variant = -1;
};

QByteArray cacheKey(const ResourceLocalCacheKey& key);

using PreviewsLocalCache = SpecializedLocalCache<ResourceLocalCacheKey>;

} // namespace Qvx
