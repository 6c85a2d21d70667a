#pragma once

#include "paintengine/src/mirrors/EngineSourceRendererBase.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

// A plain colour for every consumer of one layout and channel: kind 0, keyed by its four floats, rendering
// the colour itself. It serves a later request of the same layout whose channel it lists (a request without
// channel never matches).
class EngineSourceRendererUniform : public EngineSourceRendererBase
{
public:
    EngineSourceRendererUniform(const std::array<float, 4>& colour, int32_t layout, uint32_t channelTypes)
        : color(colour)
        , layout(layout)
        , channelTypes(channelTypes)
    {
    }

    uint32_t kind() const override { return 0; }
    EngineSourceKeyPtr key(const EngineSourceVariation& variation) const override;
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify) override;
    bool matches(const EngineSourceRequest& request) const override;

    std::array<float, 4> color;
    int32_t layout;
    uint32_t channelTypes;
};

// The colour of a uniform source for a request: grey layouts take the mean (g + b first, then r, in single
// precision) in r, g and b; alpha is the opacity.
std::array<float, 4> uniformSourceColor(float r, float g, float b, float opacity, const EngineSourceRequest& request);

} // namespace Qvx::PaintEngine
