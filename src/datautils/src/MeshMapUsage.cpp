/*
 * Translates between mesh-map usages and alias names by searching one table in both directions, so
 * a name accepted by the parser is the one the URL builder writes.
 */
#include "datautils/src/MeshMapUsage.h"

#include <QUrl>

namespace Qvx {

// Row order differs from the enum: row 0 is Normal, whose value is 6. Search by `usage` instead of
// indexing.
const MeshMapUsageName kMeshMapUsageNames[meshMapUsageCount] = {
    { MeshMapUsage_Normal, QStringLiteral("Normal") },
    { MeshMapUsage_ID, QStringLiteral("ID") },
    { MeshMapUsage_AmbientOcclusion, QStringLiteral("AmbientOcclusion") },
    { MeshMapUsage_Curvature, QStringLiteral("Curvature") },
    { MeshMapUsage_NormalWorldSpace, QStringLiteral("NormalWorldSpace") },
    { MeshMapUsage_Position, QStringLiteral("Position") },
    { MeshMapUsage_Thickness, QStringLiteral("Thickness") },
};

QString meshMapAliasUrl(const MeshMapUsage& usage)
{
    for (const MeshMapUsageName& entry : kMeshMapUsageNames) {
        if (entry.usage == usage) {
            QUrl url;
            url.setScheme(QStringLiteral("resourcealias"));
            // Without an authority the result has no slashes, as in "resourcealias:ID".
            url.setPath(entry.name, QUrl::DecodedMode);
            return url.toString();
        }
    }
    return QString();
}

bool meshMapUsageFromName(const QString& name, MeshMapUsage* usage)
{
    for (const MeshMapUsageName& entry : kMeshMapUsageNames) {
        if (entry.name == name) {
            // A null `usage` just tests the name.
            if (usage)
                *usage = entry.usage;
            return true;
        }
    }
    return false;
}

} // namespace Qvx
