#pragma once

// The user's tweak values as uniforms: one setter per tweak class, acting only on a tweak of exactly that class
// (a derived or another class leaves the uniform alone), reading its "value" and uploading it to the program
// bound for the draw. GL thread only.
#include "data/src/Object.h"
#include "oglutils/src/OglProgram.h"

namespace Qvx {

// Instantiated for DataTweakBool, DataTweakInt, DataTweakInt2 to DataTweakInt4, DataTweakFloat and
// DataTweakFloat2 to DataTweakFloat4. The readers raise "DataPrimitive: type mismatch" when "value" holds
// another kind.
template <typename Tweak> void setUniformFromTweak(OglUtils::OglProgram::Uniform uniform, const Object& tweak);

// The setter for a uniform of GL type `glType`: false for a type no tweak class serves (samplers included).
bool setUniformFromTweakOfType(GLenum glType, OglUtils::OglProgram::Uniform uniform, const Object& tweak);

} // namespace Qvx
