#pragma once

// Hands one input texture to a GLSL program as a uniform structure "<name>.tex", "<name>.size" (width, height,
// 1 / width, 1 / height) and "<name>.is_set". Members the program does not declare are skipped. GL thread, with
// the program bound.

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglTexture.h"

#include <string>

namespace Qvx {

// The location of "<structure>.<member>" in the binder's program; -1 when it has none.
GLint structUniformLocation(
    const OglUtils::OglProgram::Binder& binder, const std::string& structure, const std::string& member);

// Binds `texture` (0: no input) clamped and linearly filtered to "<name>.tex" and sets the other members. The
// binding keeps the texture on its unit until it is destroyed.
OglUtils::OglProgram::TextureBinding bindShaderInput(const OglUtils::OglProgram::Binder& binder,
    const std::string& name, GLuint texture, const OglUtils::OglTextureDesc& desc);

// Clamp to edge on S and T, linear minification and magnification: how every export pass samples its inputs.
const OglUtils::OglSamplerParam* clampLinearBegin();
const OglUtils::OglSamplerParam* clampLinearEnd();

} // namespace Qvx
