#pragma once

// The exchange form of shader instances and their tweaks, for the shader states document and scripts. An
// instance becomes a flat map: "shader" (the shader's name), "shaderInstance" (the instance's name), and its
// tweak values under "parameters" (ordinary tweaks) and "materials" (resource-URL tweaks), each nested one level
// deeper by the tweak's group. Resource URLs may be written short, "//" + authority + "/" + short name, so that
// a document stays meaningful in another project; every merge expands them again.
//
// GUI thread. The conversions raise DataVariantException ("Data to variant error: %1", "Merge data error: %1");
// a merge that raises may already have made some of its edits through the given modifier.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Qvx {

class AbstractResource;
class DataModifier;
class ITweaksDelegate;
class Object;

// Bit 0 of the conversion options: write resource URLs of resource-URL tweaks in their short form.
enum ShaderVariantOption : int
{
    ShaderVariant_ShortUrls = 1,
};

// One instance in its exchange form; `delegate` (may be null) gives the groups.
QVariant shaderDataToVariant(
    const Object& shaderData, const QString& shaderName, const ITweaksDelegate* delegate, int options);
// {"version": "1.0"}.
QVariantMap shaderDefinitionsFormat();
// Renames the instance to "shaderInstance" and sets the tweak values of "parameters", "materials" and "tweaks"
// (groups flattened; with duplicate identifiers the first of that order wins).
void mergeVariantInShaderData(const Object& shaderData, DataModifier* modifier, const QVariant& variant);
// Sets one tweak from its map ({"value": ...}).
void mergeVariantInTweak(const Object& tweak, DataModifier* modifier, const QVariant& variant);
// The tweak's editor description: its widget properties, "dataType", "properties", "widget", "group".
QVariant tweakDescriptionToVariant(const Object& tweak, const ITweaksDelegate* delegate, int options);
// The tweak's value.
QVariant tweakValueToVariant(const Object& tweak, int options);

// The short form of the image, procedural-graph or preset resource `text` names; the text unchanged for any
// other, for none, and for a graph whose package is gone.
QString simplifyResourceUrl(const QString& text);
// The resource a short URL (or a plain URL, name or label) names; null for none.
AbstractResource* findResourceBySimplifiedUrl(const QString& text);
// The entries of `source`, in key order, into `target`: a map flattened recursively, any other value kept
// under its key unless the target already has it.
void flattenTweakMaps(QVariantMap& target, const QVariantMap& source);

} // namespace Qvx
