#pragma once

// The copy blend node's tile renderer: a brush tile renderer (the stencil, the effective opacity, the
// sharing of background tiles the copy leaves alone) with the copy blend program. With a complete copy, full
// opacity, no mask and no stencil it writes the copy alone and does not read the background. Engine thread,
// engine context current.

#include "paintengine/src/tiles/EngineActionCopyBlendNode.h"
#include "paintengine/src/tiles/EngineBrushTileRenderer.h"

namespace Qvx::PaintEngine {

class EngineActionCopyBase::DagNodeBlend::TileRendererBase : public EngineActionBrushBase::TileRendererBase
{
public:
    TileRendererBase(const EngineTileRendererContext& context, const DagNodeBlend& node);

    // Input 1 is present and each of its tiles exists and covers its whole tile.
    bool sourceComplete = false;
    // The program writes the copy without reading the background.
    bool sourceOnly = false;

protected:
    // The copy's own rule is folded in drawTile; this one serves nothing here.
    EngineBrushBlockRule blockRule() const override { return {}; }
    void drawTile(EngineTilePosition tile, const EngineTileRect& tileRect, const EngineRect& rect) override;
};

} // namespace Qvx::PaintEngine
