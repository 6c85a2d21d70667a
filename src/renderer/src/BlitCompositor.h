#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglSampler.h"
#include "renderer/src/Compositor.h"

#include <memory>

namespace Qvx {

namespace OglUtils {
class OglContextData;
class OglProgram;
} // namespace OglUtils

namespace K7Renderer {

// Registers the renderer's stage files ("qt:///linear2sRGB.vert.glsl" ...) and the shader library they import
// with the Qt resources; safe to call more than once.
void initRendererResources();

// The pass that copies a kept image into the next target at the same size, encoding linear colour to sRGB (with
// a dither) where only the source holds linear colour and decoding where only the target does. The chain makes
// one on first need.
std::unique_ptr<Compositor> createBlitCompositor();

// "GL_RGBA8", "GL_RGBA16F", "GL_SRGB8_ALPHA8", and "GL_UNKNOWN_FORMAT" for anything else.
const char* formatName(GLenum format);

// The inline GLSL 330 stages of the full-screen copy (sampler "usrcsmp", output "ocolor0"), each the renderer's
// prologue followed by the stage body.
const char* copyVertexSource();
const char* copyFragmentSource();
// The copy program from the context's program cache (linked once per context).
const OglUtils::OglProgram* copyProgram(OglUtils::OglContextData& context);

// Draws the copy program over the framebuffer bound to the context, its viewport and states already applied:
// `source` sampled with the parameter list, three vertices, then the unit and the program unbound.
void drawCopy(OglUtils::OglContextData& context, GLuint source, const OglUtils::OglSamplerParam* params,
    const OglUtils::OglSamplerParam* paramsEnd);

} // namespace K7Renderer
} // namespace Qvx
