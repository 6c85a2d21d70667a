#pragma once

#include "data/src/Object.h"
#include "export/src/MapID.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace Qvx {

class ResourceShaderFetcher;

// One planned output map as the shader-instances file names it: its final name (without extension) and the
// identifier of its first channel (none for a map without channels, which names no channel).
struct ShaderInstancesMap
{
    QString finalName;
    std::optional<MapID> firstChannel;
};

// The planned maps of each exported stack, in plan order.
using ShaderInstancesPlan = QMap<Object, QList<ShaderInstancesMap>>;

// The shader fetcher's description of the project's shader instances in which the entry of each texture set
// with exported maps becomes: stack label -> channel label -> "<final name>.<extension>". Texture-set keys of
// no used material of `document` and unlabelled or unplanned stacks keep the fetcher's entry.
QVariantMap shaderInstancesDescription(const ResourceShaderFetcher& fetcher, const Object& document,
    const ShaderInstancesPlan& plan, const QString& extension);

// Writes that description as indented JSON to "<exportPath>/<projectName>.json", replacing an earlier file only
// once the new one is complete. Without a fetcher nothing is written. Failures are warnings on
// "StacksExporter"; returns whether the file was written.
bool writeShaderInstancesFile(const ResourceShaderFetcher* fetcher, const Object& document,
    const ShaderInstancesPlan& plan, const QString& extension, const QString& exportPath, const QString& projectName);

} // namespace Qvx
