#pragma once

// The log channels and member-path filters of the shader tweaks.

#include "log/src/LogManager.h"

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

} // namespace Qvx
