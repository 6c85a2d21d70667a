/*
 * Works out where shelves live on disk, by trying candidate folders in turn or by creating the
 * user's folder, and recognises the empty-path result of a failed search.
 */
#include "shelfagent/src/ShelfLocations.h"

#include "utils/src/FilePaths.h"

namespace Qvx {

namespace {
const QString kBuiltInShelfName = QStringLiteral("quarvex");

bool enter(QDir& folder, const QString& name)
{
    return folder.exists() && folder.cd(name);
}
} // namespace

QDir builtInShelfLocation()
{
    const QString override = qEnvironmentVariable("LIMNEX_OVERRIDE_QVX_SHELF_LOCATION");
    if (!override.isEmpty()) {
        // An override without the shelf's folder below it is not an error; the search goes on with
        // the installed one.
        QDir folder(override);
        if (enter(folder, kBuiltInShelfName))
            return folder;
    }
    QDir installed(resourcesFilePath(QStringLiteral("shelf")));
    if (enter(installed, kBuiltInShelfName))
        return installed;
    QDir source(buildTimeShelfFolder());
    if (enter(source, kBuiltInShelfName))
        return source;
    return QDir(QString());
}

QDir userShelfLocation()
{
    QDir folder(documentsLocation(0x1));
    folder.mkpath(QStringLiteral("shelf"));
    folder.cd(QStringLiteral("shelf"));
    return folder;
}

QDir defaultShelfLocation()
{
    return userShelfLocation();
}

QString buildTimeShelfFolder()
{
    return QStringLiteral(LIMNEX_SHELF_SOURCE_FOLDER);
}

bool isEmptyLocation(const QDir& folder)
{
    // QDir turns an empty path into ".", so a folder deliberately given as "." also counts as
    // empty.
    return folder.path().isEmpty() || folder.path() == QLatin1String(".");
}

} // namespace Qvx
