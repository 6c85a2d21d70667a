#pragma once

#include "oglutils/src/GlslPreprocessor.h"
#include "oglutils/src/ShaderAnnotations.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <cstdint>

namespace Qvx {
namespace OGLHelpers {

// One processed stage file with the annotations found in it.
struct ShaderDescription
{
    // Null when the file cannot be read or is empty.
    QString source;
    // The stage file, then every module imported into it, in the order they were first entered.
    QStringList files;
    QList<ShaderParam> params;
    QList<ShaderState> states;
    ShaderAnnotationBlock<ShaderStackDefinition> stacks;
    ShaderAnnotationBlock<ShaderMaterialDefinition> materials;
    ShaderMetadataBlock metadata;
    QList<ShaderAnnotationError> errors;
};

// Vertex, tessellation control, tessellation evaluation, geometry, fragment.
constexpr int shaderStageCount = 5;
using ShaderDescriptions = std::array<ShaderDescription, shaderStageCount>;
using ShaderStagePaths = std::array<QString, shaderStageCount>;

// Stage i is requested when bit (i mod 32) of word (i / 32) is set.
using ShaderStageMask = std::array<uint32_t, 1>;
bool isStageRequested(const ShaderStageMask& mask, int stage);
// Stages 0 and 4 (17), and 0, 3 and 4 (25).
ShaderStageMask vertexFragmentStages();
ShaderStageMask vertexGeometryFragmentStages();

// "%1.vert.glsl" ... "%1.frag.glsl" for the requested stages; empty paths for the others.
ShaderStagePaths shaderStagePaths(const QUrl& baseUrl, const ShaderStageMask& mask);

// One stage file: read, pre-processed with `defines` as given, and parsed for annotations.
void loadShaderDescription(const QUrl& url, const ShaderDefines* defines, ShaderDescription& description);

// The stage files of `paths` (an empty path for a stage not wanted) with "VERSION", "FEATURES" and
// "SHADER_TYPE" set from the current GL. True when the vertex and the fragment stages both have a source.
// Issues no GL call beyond reading the vendor once.
bool loadShaderDescriptions(
    const ShaderStagePaths& paths, const ShaderDefines* defines, ShaderDescriptions& descriptions);
bool loadShaderDescriptions(
    const QUrl& baseUrl, const ShaderDefines* defines, ShaderDescriptions& descriptions, const ShaderStageMask* mask);

inline bool loadProgramStages(
    const ShaderStagePaths& paths, const ShaderDefines* defines, ShaderDescriptions& descriptions)
{
    return loadShaderDescriptions(paths, defines, descriptions);
}

} // namespace OGLHelpers
} // namespace Qvx
