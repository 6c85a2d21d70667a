/*
 * Holds the process-wide shelf agent as a plain pointer it does not own, and finds two shelf
 * folders: the user's, created when missing, and the built-in one, which is looked up but not
 * created.
 */
#include "shelf/src/IShelfAgent.h"

#include "utils/src/FilePaths.h"

#include <QDir>

namespace Qvx {

namespace {
IShelfAgent* g_agent = nullptr;
} // namespace

void setShelfAgent(IShelfAgent* agent)
{
    g_agent = agent;
}

IShelfAgent* shelfAgent()
{
    return g_agent;
}

QString userShelfDir()
{
    const QString path = QDir(documentsLocation()).absoluteFilePath(QStringLiteral("shelf"));
    QDir().mkpath(path);
    return path;
}

QString builtInShelfDir()
{
    const QByteArray override = qgetenv("LIMNEX_OVERRIDE_QVX_SHELF_LOCATION");
    if (!override.isEmpty()) {
        const QString folder = QDir(QString::fromLocal8Bit(override)).absoluteFilePath(QStringLiteral("quarvex"));
        // An override without this folder falls through to the installed location.
        if (QDir(folder).exists())
            return folder;
    }
    const QString folder = QDir(resourcesFilePath(QStringLiteral("shelf"))).absoluteFilePath(QStringLiteral("quarvex"));
    return QDir(folder).exists() ? folder : QString();
}

} // namespace Qvx
