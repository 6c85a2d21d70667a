/*
 * Draws a surface's texture at a power-of-two size through the render context and wraps the result
 * in a new pool surface placed at the origin.
 */
#include "paintengine/src/core/EngineSurfaceResample.h"

#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"

namespace Qvx::PaintEngine {

EngineSurfaceRef resampledSurface(EngineRenderContext* context, EngineSurfacePool* pool, const EngineSurface* surface,
    int32_t log2Width, int32_t log2Height)
{
    if (!surface || !context || !pool)
        return {};
    const OglUtils::OglTexture source = surface->texture().texture();
    const int32_t w = 1 << log2Width, h = 1 << log2Height;
    if (int32_t(source.desc.width) == w && int32_t(source.desc.height) == h)
        return {};
    const OglUtils::OglTexture scaled = context->resampleToLog2(source, { log2Width, log2Height });
    // The same id means no new texture was made, so the source's own is not put into a second
    // surface.
    if (scaled.id == source.id)
        return {};
    EngineSurfaceRef out = pool->createSurface();
    out->reset(scaled, EngineVec2i { 0, 0 }, EngineVec2i { w, h }, false);
    return out;
}

int32_t ceilLog2(uint32_t size)
{
    int32_t l = 0;
    // Size 5 gives 3; the cap at 31 keeps the shift defined for sizes above 2^31.
    while (l < 31 && (1u << uint32_t(l)) < size)
        ++l;
    return l;
}

} // namespace Qvx::PaintEngine
