/*
 * Serves a constant colour to matching requests. The key and the render both read the same four
 * floats and ignore the variation, so neither changes from stamp to stamp.
 */
#include "paintengine/src/mirrors/EngineSourceRendererUniform.h"

#include "paintengine/src/mirrors/EngineSourceKey.h"

namespace Qvx::PaintEngine {

EngineSourceKeyPtr EngineSourceRendererUniform::key(const EngineSourceVariation&) const
{
    return makeSourceKey(EngineUniformDesc(color[0], color[1], color[2], color[3]));
}

std::unique_ptr<EngineSourceRender> EngineSourceRendererUniform::render(
    EngineRenderContext*, const EngineSourceVariation&, const Notify&)
{
    return std::make_unique<EngineSourceRender>(color);
}

bool EngineSourceRendererUniform::matches(const EngineSourceRequest& request) const
{
    // The layout must be equal, but one shared channel bit is enough: with channelTypes 6, a
    // request for channel 2 matches and one for channel 8 does not.
    return layout == request.layout && (channelTypes & uint32_t(request.channelType)) != 0;
}

std::array<float, 4> uniformSourceColor(float r, float g, float b, float opacity, const EngineSourceRequest& request)
{
    if (request.asksGrey()) {
        const float sum = g + b;
        // For r 0.3, g 0.6, b 0.9 the sum is 1.5 and the mean 0.6.
        const float mean = (r + sum) / 3.0f;
        r = g = b = mean;
    }
    return { r, g, b, opacity };
}

} // namespace Qvx::PaintEngine
