#pragma once

// The archives that give the whole application its two URL schemes: "file:///" (the local file system,
// writable) and "qt:///" (the Qt resources). Start-up creates both and keeps them to the end.

#include "archive/src/AbstractArchive.h"

#include <QUrl>
#include <memory>
#include <utility>

namespace Qvx {

// An archive of kind `Kind` over `root`, mounted; null, with nothing mounted, when mounting fails.
template <typename Kind, typename... Args>
std::unique_ptr<AbstractArchive> createMountedArchive(const QUrl& root, Args&&... args)
{
    auto archive = std::make_unique<Kind>(root, std::forward<Args>(args)...);
    if (!archive->mount())
        return nullptr;
    return archive;
}

std::unique_ptr<AbstractArchive> createFileScheme();
std::unique_ptr<AbstractArchive> createQtScheme();

} // namespace Qvx
