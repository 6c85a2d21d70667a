/*
 * Holds a pass's brush values and samples its UV scale map, which has to be bound before lookups
 * return anything but 1.
 */
#include "paintengine/src/strokes/EngineBrushContext.h"

#include "image/src/Surface.h"
#include "paintdata/src/DataBrushes.h"
#include "paintengine/src/strokes/EngineStampGeometry.h"

namespace Qvx::PaintEngine {

// Only the brush's address is kept, so the brush must outlive this context.
EngineBrushContext::EngineBrushContext(
    const PaintData::DataBrush& brush, uint32_t viewKinds, EngineTextureSetContext* paintContext)
    : brush_(&brush)
    , flowSize_(brush.flow, brush.flowJitter, brush.brushSize, brush.brushSizeJitter)
    , viewKinds_(viewKinds)
    , paintContext_(paintContext)
{
}

void EngineBrushContext::loadUVScaleSampler(EngineSurfaceRef& surface, Image::Surface& image, EngineImageSource& source)
{
    uvScale_.bind(ensureReadback(surface, image, source));
}

float EngineBrushContext::uvScaleAt(float u, float v) const
{
    // An unbound sampler is never read; the scale stays neutral instead.
    if (!uvScale_.valid)
        return 1.0f;
    return sample(uvScale_, Eigen::Vector2f(u, v));
}

} // namespace Qvx::PaintEngine
