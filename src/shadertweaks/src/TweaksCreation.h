#pragma once

// Typed tweaks from the custom parameters a shader declares. A walk over the declarations drives one or two
// visitors: the creator, which fills the "tweaks" array of a target object (a ShaderData, a path-tracer
// material, a preview's own object) and merges it with the tweaks already there, and an extra visitor such as
// the tweak-description builder. Both report into the declaration's ParameterErrorLog.
//
// Threads: the calling thread; callers of the shader forms hold the shader resource's lock. The GLSL type
// table is built once, safely from any thread.

#include "data/src/DataType.h"
#include "data/src/Object.h"
#include "oglutils/src/ShaderDescription.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <string>

namespace Qvx {

class DataModifier;
class ParameterErrorLog;
class ResourceShader;

// One declared custom parameter.
struct ParameterDesc
{
    QString identifier;
    // Float, Float2, Float3, Float4, Int, Int2, Int3, Int4, Bool or ByteArray (a texture URL).
    PaintData::DataType type = PaintData::DataType_Void;
    QVariantMap annotations;
};

// What a walk calls once per declaration, by its value type.
class TweaksCreationVisitor
{
public:
    virtual ~TweaksCreationVisitor();
    virtual void visitFloat(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitFloat2(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitFloat3(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitFloat4(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitInt(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitInt2(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitInt3(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitInt4(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitBool(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log) = 0;
    virtual void visitResourceUrl(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log)
        = 0;
};

// The DataType of a GLSL parameter type ("float" ... "bool", "sampler2D" a ByteArray); Void for any other.
PaintData::DataType glslParameterType(const QString& glslType);

// The shader's custom declarations of a supported type, in declaration order, from its default program
// (`ResourceShader::program(0, 0)`), the first declaration of each identifier. A custom declaration of another
// type is logged ("Unhandled type '%1%'") and dropped; automatic ones are skipped silently.
QList<ParameterDesc> shaderParameterDescs(ResourceShader& shader);
// The same from the stage descriptions of one program.
QList<ParameterDesc> shaderParameterDescs(const OGLHelpers::ShaderDescriptions& stages);

// Fills `target`'s "tweaks" from the shader's declarations, every matched tweak reset to its default, then
// runs `extraVisitor` over the same declarations. A null target runs the extra visitor alone. Without a
// modifier the edits are made through an own one without undo stack, in one macro, applied when the walk
// ends. A DataException of the walk is logged on "Parameters parser"; one raised while reading the existing
// tweaks (no "tweaks" array, an identifier that is no string) reaches the caller.
void createTweaks(ResourceShader* shader, const Object& target, TweaksCreationVisitor* extraVisitor = nullptr,
    DataModifier* modifier = nullptr);
// The same, matched tweaks (same identifier and value type) keeping their values.
void updateTweaks(ResourceShader* shader, const Object& target, TweaksCreationVisitor* extraVisitor = nullptr,
    DataModifier* modifier = nullptr);
// The same over given declarations; texture defaults are stored as written.
void createTweaks(const QList<ParameterDesc>& descs, const Object& target,
    TweaksCreationVisitor* extraVisitor = nullptr, DataModifier* modifier = nullptr);

// `text` read relative to the shader's resource context, as an absolute resource URL; empty when not valid.
std::string resolveShaderResourceUrl(const ResourceShader& shader, const std::string& text);

} // namespace Qvx
