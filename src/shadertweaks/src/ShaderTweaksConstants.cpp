/*
 * Defines the shared log channels, path filters and lookup tables; the header must stay included,
 * as its `extern` declarations give these constants external linkage.
 */
#include "shadertweaks/src/ShaderTweaksConstants.h"

namespace Qvx {

const LogChannel kParametersParserLog = QStringLiteral("Parameters parser");
const LogChannel kShadersLog = QStringLiteral("Shaders");

const QStringList kShaderUidFilter = { QStringLiteral("*/uid") };
const QStringList kShaderIdentifierFilter = { QStringLiteral("*/identifier") };
const QStringList kShaderValueFilter = { QStringLiteral("*/value") };

const LogChannel kIrayParametersLog = QStringLiteral("Iray Parameters");
const LogChannel kIrayEnvironmentLog = QStringLiteral("Iray Environment");

// Several names share a code, such as "float3", "double3" and "color" with 3, so a code cannot be
// turned back into one name.
const QMap<QString, int> kShaderParameterTypes {
    { QStringLiteral("float"), 1 },
    { QStringLiteral("float2"), 2 },
    { QStringLiteral("float3"), 3 },
    { QStringLiteral("float4"), 4 },
    { QStringLiteral("double"), 1 },
    { QStringLiteral("double2"), 2 },
    { QStringLiteral("double3"), 3 },
    { QStringLiteral("double4"), 4 },
    { QStringLiteral("color"), 3 },
    { QStringLiteral("int"), 5 },
    { QStringLiteral("int2"), 6 },
    { QStringLiteral("int3"), 7 },
    { QStringLiteral("int4"), 8 },
    { QStringLiteral("bool"), 10 },
};

int shaderParameterType(const QString& name)
{
    // The lookup is case-sensitive: "int2" gives 6, "Int2" gives 0.
    return kShaderParameterTypes.value(name, 0);
}

// The values have gaps, so a lookup of 1 or 3 finds no entry.
const QMap<int, QString> kEnvironmentShapes {
    { 0, QStringLiteral("Infinite sphere") },
    { 2, QStringLiteral("Sphere") },
    { 4, QStringLiteral("Sphere with ground") },
};

} // namespace Qvx
