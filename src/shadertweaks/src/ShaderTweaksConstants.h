#pragma once

// The log channels and member-path filters of the shader tweaks, and the shader parameter types and environment
// shapes of the path tracer's parameters. Constants: any thread.

#include "log/src/LogManager.h"

#include <QMap>
#include <QStringList>

namespace Qvx {

// "Parameters parser": problems in the parameter annotations of a shader, one line per declaration.
extern const LogChannel kParametersParserLog;
// "Shaders": the reader of the shader states document.
extern const LogChannel kShadersLog;

// Wildcard member paths the shader conversions skip: "*/uid", "*/identifier", "*/value".
extern const QStringList kShaderUidFilter;
extern const QStringList kShaderIdentifierFilter;
extern const QStringList kShaderValueFilter;

// "Iray Parameters" and "Iray Environment": the path tracer's parameters and environment views.
extern const LogChannel kIrayParametersLog;
extern const LogChannel kIrayEnvironmentLog;

// Shader parameter type names and their codes: 1 to 4 floating-point components ("color" is a three-component
// colour), 5 to 8 integer components, 10 a boolean.
extern const QMap<QString, int> kShaderParameterTypes;
// The code of a type name; 0 (no type) for a name not in the table.
int shaderParameterType(const QString& name);

// The environment dome shapes by value: 0 "Infinite sphere", 2 "Sphere", 4 "Sphere with ground".
extern const QMap<int, QString> kEnvironmentShapes;

} // namespace Qvx
