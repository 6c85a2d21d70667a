#pragma once

#include "oglutils/src/GlslPreprocessor.h"
#include "renderer/src/ScopedEntity.h"

#include <QString>
#include <cstdint>

namespace Qvx {

namespace OglUtils {
class OglContextData;
class OglProgram;
struct OglStates;
} // namespace OglUtils

namespace K7Renderer {

class Renderable;

// Which iterations of a pass visit a renderable: the 2D one always, the 3D one too with `with3D`.
enum class RenderableSpace
{
    Only2D,
    Also3D
};

// Makes `renderable` known to the passes of `world`: one entity with a borrowed handle to it, a visible mask of
// `maskBits`, a default 2D transform and, for Also3D, a default 3D transform. The entity lives as long as the
// returned owner, which the renderable keeps.
ecs::ScopedEntity registerRenderable(
    ecs::World& world, Renderable* renderable, uint32_t maskBits, RenderableSpace space = RenderableSpace::Only2D);

// The program "qt:///<name>" (vertex and fragment stages, with `defines` or none) from the context's program
// cache, which owns it; null when it does not build (the log says why). Renderables call it at their first draw.
const OglUtils::OglProgram* loadRenderableProgram(
    const QString& name, OglUtils::OglContextData& context, const OGLHelpers::ShaderDefines* defines = nullptr);

// The states of an overlay drawn over the scene: no depth test, blended by its alpha (GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_ALPHA for colour and alpha).
void setOverlayBlending(OglUtils::OglStates& states);

} // namespace K7Renderer
} // namespace Qvx
