#pragma once

// The render-graph node whose output is one constant colour over the whole channel (the start of a layer
// mask, the default content of channels and selections, a fill of a plain colour). Its renderer draws
// nothing per tile: once per job it builds one packed surface holding the colour, and every output tile
// refers to it.

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineRenderContext;

// The shared surface of a uniform output and the tile slots that refer to it.
class UniformTileFill
{
public:
    // isZero: exactly (0, 0, 0, 0) (NaN is not zero). Otherwise a channel of fewer than four components
    // takes grey (r + g + b) / 3 and alpha a, and isOne says every component the format holds is 1.0.
    UniformTileFill(EngineTiledSurface* surface, const std::array<float, 4>& colour);
    // The tile's slot refers to `shared` (built on the first call), unless it already does.
    void apply(EngineSurfaceRef& slot, EngineRenderContext& context);

    EngineTiledSurface* surface;
    std::array<float, 4> color;
    bool isZero = false;
    bool isOne = false;
    EngineSurfaceRef shared;

private:
    void buildShared(EngineRenderContext& context);
};

class EngineDagNodeUniform : public EngineDagNodeBase
{
public:
    // Owners write `value`, then mark the node dirty with setFlags(0).
    EngineDagNodeUniform(EngineCompositingBase* owner, uint32_t channel);

    // 0x800000 for the channel mask 0.
    uint32_t jobTraits() const override;
    uint32_t traits() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    class TileRenderer : public EngineTileRendererWriterBase
    {
    public:
        TileRenderer(const EngineTileRendererContext& context, const std::array<float, 4>& colour);
        void renderTile(EngineTilePosition tile) override;

        UniformTileFill fill;
    };

    std::array<float, 4> value { 0.0f, 0.0f, 0.0f, 0.0f };
};

} // namespace Qvx::PaintEngine
