#pragma once

// The mesh maps of a texture set: the images baked from its mesh that layers take as inputs. A layer refers to
// the map of its own texture set through the alias URL of the usage ("resourcealias:AmbientOcclusion"), which
// stands for whichever texture set the reference lies in.

#include <QString>
#include <cstdint>

namespace Qvx {

enum MeshMapUsage : int32_t
{
    MeshMapUsage_ID = 0,
    MeshMapUsage_AmbientOcclusion = 1,
    MeshMapUsage_Curvature = 2,
    MeshMapUsage_NormalWorldSpace = 3,
    MeshMapUsage_Position = 4,
    MeshMapUsage_Thickness = 5,
    MeshMapUsage_Normal = 6,
};
inline constexpr int meshMapUsageCount = 7;

struct MeshMapUsageName
{
    MeshMapUsage usage;
    QString name;
};

// The alias names of the seven usages, Normal first: compared case-sensitively, never translated.
extern const MeshMapUsageName kMeshMapUsageNames[meshMapUsageCount];

// "resourcealias:<name>"; empty for a value that is no usage.
QString meshMapAliasUrl(const MeshMapUsage& usage);
// The usage whose alias name is exactly `name`; false, leaving `usage` alone, when none is.
bool meshMapUsageFromName(const QString& name, MeshMapUsage* usage);

} // namespace Qvx
