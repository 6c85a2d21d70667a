/*
 * Mounts each scheme's root archive and hands its ownership to the caller.
 */
#include "archive/src/ArchiveSchemes.h"

#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"

namespace Qvx {

std::unique_ptr<AbstractArchive> createFileScheme()
{
    // `FileSystemArchive::initialize_` accepts only a local-file URL as the root.
    return createMountedArchive<FileSystemArchive>(QUrl(QStringLiteral("file:///")), AbstractArchive::ReadWrite);
}

std::unique_ptr<AbstractArchive> createQtScheme()
{
    return createMountedArchive<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
}

} // namespace Qvx
