/*
 * Picks the archive that can supply a version's stored bytes; a URL without a version leaves the
 * archive null, though its path is still filled in.
 */
#include "resources/src/ArchiveUrl.h"

#include "archive/src/AbstractArchive.h"
#include "resources/src/ResourceUrl.h"

namespace Qvx {

ArchiveUrl::ArchiveUrl(const ResourceUrl& resourceUrl, const AbstractArchive* preferred)
    : url(resourceUrl.versionDataPath())
{
    if (resourceUrl.version().isEmpty())
        return;
    if (preferred && preferred->exists(url)) {
        archive = preferred;
        return;
    }
    archive = AbstractArchive::archiveWithEntry(url);
}

} // namespace Qvx
