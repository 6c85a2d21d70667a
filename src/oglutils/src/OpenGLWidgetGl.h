#pragma once

// The GL calls of the preview widget, kept out of its Qt-side file. No GL header.
#include <functional>

namespace Qvx::OglUtils {
class GlFence;
class OglContextData;
struct OglTexture;
} // namespace Qvx::OglUtils

namespace Qvx::OGLHelpers::widgetGl {

using RenderFunction = std::function<void(
    OglUtils::OglContextData&, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth)>;

// Colour attachment 0 of the framebuffer bound to GL_FRAMEBUFFER.
unsigned boundColorAttachment();

// In the GL layer's context: waits on `ready` (then released) when held, renders into the colour texture
// with a depth texture of the same size that lives for the call, then sets `done`.
void renderTask(OglUtils::OglContextData& data, unsigned colorTexture, int width, int height, OglUtils::GlFence& ready,
    OglUtils::GlFence& done, const RenderFunction& render);

} // namespace Qvx::OGLHelpers::widgetGl
