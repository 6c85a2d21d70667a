#pragma once

// The renderer that stands in for a reference whose layer or channel cannot be read: transparent black in the
// request's layout and channel. It never serves another request, so the next request tries the reference
// again instead of reusing a stand-in. Engine thread only.

#include "paintengine/src/mirrors/EngineSourceRendererBase.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineSourceRendererDummy : public EngineSourceRendererBase
{
public:
    explicit EngineSourceRendererDummy(const EngineSourceRequest& request)
        : layout(request.layout)
        , channelType(request.channelType)
    {
    }

    uint32_t kind() const override { return 0; }
    EngineSourceKeyPtr key(const EngineSourceVariation& variation) const override;
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify) override;
    bool matches(const EngineSourceRequest&) const override { return false; }

    std::array<float, 4> color { 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t layout;
    int32_t channelType;
};

} // namespace Qvx::PaintEngine
