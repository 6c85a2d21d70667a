#pragma once

// The shader states document: the shader instances of a project and which instance each texture set uses, as
// one JSON object {"format": {"version": "1.0"}, "shaders": {instance name: definition}, "texturesets":
// {texture-set name: {"shader": instance name}}}. The writers build each definition with shaderDataToVariant
// (short URLs) and the format with shaderDefinitionsFormat; importers read the document with readShaderStates
// and merge each definition into a new instance with mergeVariantInShaderData.

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Qvx {

struct ShaderDefinition
{
    // The name of the shader resource to instantiate.
    QString shader;
    // The whole definition, its "name" set to its key.
    QVariantMap definition;
};

struct TextureSetDefinition
{
    // The key of the instance in `ShaderStates::shaders`.
    QString shaderInstance;
    QVariantMap definition;
};

struct ShaderStates
{
    QMap<QString, ShaderDefinition> shaders;
    QMap<QString, TextureSetDefinition> textureSets;
};

// Fills `states` from `document`; false when the document or one of its sections is no object (the output
// keeps what was read). Malformed entries are skipped with a warning; a texture set naming an instance that
// was not read is skipped too. Never raises; every problem goes to "Shaders".
bool readShaderStates(ShaderStates& states, const QVariant& document);

} // namespace Qvx
