/*
 * Builds the folder list behind Qt's "style:" file prefix and sets it whole, so a repeated call
 * adds no duplicates.
 */
#include "k7paint/src/StartupRegistrations.h"

#include "utils/src/FilePaths.h"

#include <QDir>

namespace Qvx {

QStringList styleSearchPaths()
{
    return { documentsLocation() + QStringLiteral("/style"), QDir(resourcesPath()).filePath(QStringLiteral("style")),
        QStringLiteral(":/") };
}

void registerStyleSearchPaths()
{
    QDir::setSearchPaths(QStringLiteral("style"), styleSearchPaths());
}

} // namespace Qvx
