#pragma once

// The node with which a paint action lays a plain colour over the content below in one channel: instead of
// drawing the colour into stamp tiles and blending those, its renderer blends the constant colour directly,
// with the red of the shared coverage stamps (input 1) as alpha, under the selection (input 2). The colour is
// read from the channel's source once per render job.
//
// Engine thread only.

#include "paintengine/src/actions/EngineActionPaintBase.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/tiles/EngineBrushTileRenderer.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineActionPaintBase::ColorizeDagNode : public EngineDagNodeBase
{
public:
    static constexpr uint32_t kTraits = 24;

    ColorizeDagNode(EngineActionPaintBase& action, uint32_t channel);

    uint32_t jobTraits() const override { return kTraits; }
    uint32_t traits() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    EngineActionPaintBase& action;
};

class EngineActionPaintBase::ColorizeTileRendererBase : public EngineActionBrushBase::TileRendererBase
{
public:
    explicit ColorizeTileRendererBase(const EngineTileRendererContext& context);

    // The source colour with its opacity as alpha (grey requests: the mean of the colour components).
    std::array<float, 4> color { 0.f, 0.f, 0.f, 0.f };

    EngineBrushBlockRule blockRule() const override;

protected:
    void setExtraUniforms(const OglUtils::OglProgram::Binder& binder) const override;
};

} // namespace Qvx::PaintEngine
