#pragma once

#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/ShaderDescription.h"

#include <QString>
#include <QUrl>

namespace Qvx {
namespace OGLHelpers {

// Builds the program of the stage files "<baseUrl>.vert.glsl" ... chosen by `mask` (vertex and fragment when
// null) in `cache`, the program cache of the calling thread's context, which owns the result. Null on
// failure; without an `errors` record the compile and link logs go to "Shader Helpers".
OglUtils::OglProgram* loadProgram(const QUrl& baseUrl, OglUtils::OglProgramCache& cache, const ShaderDefines* defines,
    OglUtils::OglProgramErrors* errors, const ShaderStageMask* mask);

// The same with two explicit stage files, for instance "qt:///blend.vert.glsl" and "qt:///blend.frag.glsl".
OglUtils::OglProgram* loadProgram(const QString& vertexPath, const QString& fragmentPath,
    OglUtils::OglProgramCache& cache, const ShaderDefines* defines, OglUtils::OglProgramErrors* errors);

// Hands the five processed stage texts to `cache`. Null at once, silently, when the vertex or the fragment
// stage has no source. Without an `errors` record, failures are logged with their lines placed in files.
OglUtils::OglProgram* createProgram(
    const ShaderDescriptions& descriptions, OglUtils::OglProgramCache& cache, OglUtils::OglProgramErrors* errors);

inline OglUtils::OglProgram* buildProgramFromSources(
    const ShaderDescriptions& descriptions, OglUtils::OglProgramCache& cache, OglUtils::OglProgramErrors* errors)
{
    return createProgram(descriptions, cache, errors);
}

} // namespace OGLHelpers
} // namespace Qvx
