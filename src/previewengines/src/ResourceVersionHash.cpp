/*
 * Turns a resource's version into one number through the shared version hash.
 */
#include "previewengines/src/ResourceVersionHash.h"

#include "datapreview/src/VersionHash.h"
#include "resources/src/AbstractResource.h"

namespace Qvx {

uint64_t resourceVersionHash(AbstractResource* resource)
{
    return resource ? versionHash(resource->version()) : 0;
}

} // namespace Qvx
