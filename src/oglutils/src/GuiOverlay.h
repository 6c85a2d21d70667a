#pragma once

// The GUI overlay pass: a caller paints into a QImage with Qt's 2D drawing, and the image, cached in a texture,
// is blended over the framebuffer of the current context's data.
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

#include <QImage>
#include <cstdint>
#include <functional>

namespace Qvx::OGLHelpers {

// The caller's cache of one overlay; its texture is replaced on each repaint and deleted by the caller.
struct OverlayTexture
{
    int32_t pixelRatio = 0; // the device pixel ratio the image was painted at
    GLuint texture = 0;
    OglUtils::OglTextureDesc desc; // device pixels, no flags, GL_RGBA8

    // Deletes the texture (when there is one) and clears the ratio and description; the overlay's context must
    // be current.
    void reset();
    // reset, then deletes the heap-allocated holder; nothing for null.
    static void destroy(OverlayTexture* overlay);
};

// What to draw: size and position in logical pixels, an integer device pixel ratio.
struct OverlayArea
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelRatio = 1;
    int32_t x = 0;
    int32_t y = 0;
};

// Repaints (calls `paint` on a fresh, uncleared image of the area's device size) when forced, when the cache
// has no texture, or when the size or ratio changed; then draws the cached image with alpha blending in the
// viewport at the area's device position, clipped to the framebuffer's size. The first image row is shown at
// the top. A missing paint function throws std::bad_function_call when a repaint is due.
void drawOverlay(OverlayTexture& cache, std::function<void(QImage&)> paint, const OverlayArea& area,
    OglUtils::OglContextData& contextData, bool force = false);

} // namespace Qvx::OGLHelpers

namespace Qvx {
// The texture holder of the GL image overlays of the previews and viewports.
using ImageOverlay = OGLHelpers::OverlayTexture;
} // namespace Qvx
