/*
 * Draws one preview frame between two fences: the GPU first waits until the framebuffer exists,
 * then the subclass draws, and the second fence tells the widget's context when it may composite.
 */
#include "oglutils/src/OpenGLWidgetGl.h"

#include "oglutils/src/GlFence.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglTexture.h"

namespace Qvx::OGLHelpers::widgetGl {

unsigned boundColorAttachment()
{
    // Stays 0 if the query fails, which paintEvent takes as not yet looked up.
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return unsigned(name);
}

void renderTask(OglUtils::OglContextData& data, unsigned colorTexture, int width, int height, OglUtils::GlFence& ready,
    OglUtils::GlFence& done, const RenderFunction& render)
{
    using namespace OglUtils;
    if (ready.isHeld()) {
        ready.waitGpu();
        ready.release();
    }
    // Only describes the widget's existing texture; no storage is defined from it.
    const OglTextureDesc colorDesc { uint32_t(width), uint32_t(height), 0, GL_RGBA8 };
    const OglTextureDesc depthDesc { uint32_t(width), uint32_t(height), OglTextureDesc::Immutable,
        GL_DEPTH_COMPONENT32F };
    // Deleted on every way out of here, exceptions from the subclass included.
    const OglSmartTexture<OglSmartCreationDefaultPolicy, OglSmartCopyDisabledPolicy> depth
        = OglSmartTexture<OglSmartCreationDefaultPolicy, OglSmartCopyDisabledPolicy>::create(depthDesc);
    render(data, OglTexture { colorTexture, colorDesc }, depth.texture());
    // Set after the drawing commands so that it covers them; an exception from render skips it.
    done.set();
}

} // namespace Qvx::OGLHelpers::widgetGl
