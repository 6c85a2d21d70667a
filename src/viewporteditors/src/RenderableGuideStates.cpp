/*
 * Builds the two closures a guide's draw item carries, one for its uniforms and one for its GL
 * state. Both capture by value, so they stay valid after the draw that queued them has returned.
 */
#include "viewporteditors/src/RenderableGuideStates.h"

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"

namespace Qvx {
namespace detail {

K7Renderer::DrawItem::UniformSetter transformAndColor(const Eigen::Matrix4f& transform, const Eigen::Vector4f& color)
{
    return [transform, color](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
               const K7Renderer::RendererParameters&) {
        OglUtils::setMat4(binder.uniform("transform"), transform.data());
        OglUtils::setVec4(binder.uniform("color"), color.data());
    };
}

K7Renderer::DrawItem::StateSetter overlayStates(bool blend)
{
    return [blend](OglUtils::OglStates* s) {
        s->set(OglUtils::OglStates::DepthTest, true);
        // The scene can hide a guide, but a guide leaves no depth behind that would hide later
        // draws.
        s->depthMask = false;
        // A flat guide has to show from both sides.
        s->set(OglUtils::OglStates::CullFace, false);
        s->set(OglUtils::OglStates::Blend, blend);
        if (blend) {
            s->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            s->blendEquationRgb = s->blendEquationAlpha = GL_FUNC_ADD;
        }
    };
}

} // namespace detail
} // namespace Qvx
