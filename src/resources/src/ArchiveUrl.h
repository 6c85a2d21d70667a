#pragma once

#include <QUrl>

namespace Qvx {

class AbstractArchive;
class ResourceUrl;

// Where the stored content of one resource version can be read: an archive that holds the version-data
// path "resources/<version>", and that path.
struct ArchiveUrl
{
    ArchiveUrl() = default;
    // The preferred archive when it holds the path, else the first mounted archive that does, else none.
    ArchiveUrl(const ResourceUrl& url, const AbstractArchive* preferred);

    bool isValid() const { return archive != nullptr; }

    const AbstractArchive* archive = nullptr;
    QUrl url;
};

} // namespace Qvx
