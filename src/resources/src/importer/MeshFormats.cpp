/*
 * Holds the list of mesh suffixes from which both the file test and the message text are derived,
 * so a suffix added there reaches both.
 */
#include "resources/src/importer/MeshFormats.h"

#include <QCoreApplication>

namespace Qvx {

QStringList supportedMeshSuffixes()
{
    return { QStringLiteral("fbx"), QStringLiteral("abc"), QStringLiteral("obj"), QStringLiteral("dae"),
        QStringLiteral("ply"), QStringLiteral("gltf") };
}

bool isSupportedMeshFile(const QFileInfo& file)
{
    const QString name = file.fileName();
    // The text after the last dot decides: "ship.obj.bak" is tested as "bak". A name without a dot
    // is rejected.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return supportedMeshSuffixes().contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

QString meshFileFilter()
{
    QStringList suffixes = supportedMeshSuffixes();
    if (suffixes.isEmpty())
        return QString();
    // The last suffix is set apart to follow the "and"; a list of one would yield just "*.fbx".
    const QString last = suffixes.takeLast();
    if (suffixes.isEmpty())
        return QStringLiteral("*.%1").arg(last);
    return QStringLiteral("%1 and %2")
        .arg(QStringLiteral("*.%1").arg(suffixes.join(QStringLiteral(" *."))), QStringLiteral("*.%1").arg(last));
}

} // namespace Qvx

namespace Qvx {

QString meshFilesLabel()
{
    return QCoreApplication::translate("Qvx::ResourceScene", "Mesh Files");
}

} // namespace Qvx
