#pragma once

// The render-graph nodes with which a brush action lays its stamp tiles (input 1) over the content below it
// (input 0) under its selection (input 2): the normal-map node for the normal channel, which combines the
// stamped normals with the background's, and the straight-colour node for every other channel, which blends
// the premultiplied stamp colour over the background. Each has one tile renderer over the brush renderer
// base; what a renderer decides (defines, stencil, program) is fixed at its construction.
//
// Engine thread only.

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/tiles/EngineBrushBlendPrograms.h"
#include "paintengine/src/tiles/EngineBrushTileRenderer.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// The program key of a brush renderer: its present inputs, stencil, projection and formats.
EngineBrushBlendProgramKey brushBlendProgramKey(const EngineActionBrushBase::TileRendererBase& renderer);

class EngineActionBrushBase::BlendNormalDagNode : public EngineDagNodeBase
{
public:
    static constexpr uint32_t kTraits = 0x18;

    BlendNormalDagNode(EngineActionBrushBase& action, uint32_t channel);

    // The flattened output survives a change that keeps bit 4; never one that only appends stamps.
    uint32_t jobTraits() const override { return kTraits; }
    uint32_t traits() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    EngineActionBrushBase& action;
};

class EngineActionBrushBase::BlendPremulDagNode : public EngineDagNodeBase
{
public:
    // An opaque action also carries bit 4, which the scheduler reads.
    static constexpr uint32_t kTraits = 0x18;
    static constexpr uint32_t kOpaqueTraits = 0x1C;

    BlendPremulDagNode(EngineActionBrushBase& action, uint32_t channel);

    uint32_t jobTraits() const override;
    uint32_t traits() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    EngineActionBrushBase& action;
};

class EngineActionBrushBase::BlendNormalTileRendererBase : public TileRendererBase
{
public:
    explicit BlendNormalTileRendererBase(const EngineTileRendererContext& context);

    EngineBrushBlockRule blockRule() const override;
};

class EngineActionBrushBase::BlendPremulTileRendererBase : public TileRendererBase
{
public:
    explicit BlendPremulTileRendererBase(const EngineTileRendererContext& context);

    EngineBrushBlockRule blockRule() const override;
};

} // namespace Qvx::PaintEngine
