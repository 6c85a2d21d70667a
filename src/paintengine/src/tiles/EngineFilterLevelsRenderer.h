#pragma once

// The levels filter's tile renderer: the levels transform of the image below (input 0) under the action's
// selection (input 2). Where the settings keep zero at zero, only the input's data is drawn; a tile where the
// filter changes nothing (outside the input's data, or outside the mask's) takes the input's tile as it is.
// The settings are read from the action's document copy when the renderer is built; an action without a
// levels record shows its input unchanged. Engine thread, engine context current.

#include "paintengine/src/tiles/EngineRendererLevels.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

namespace Qvx::PaintEngine {

class EngineActionFilterBase;

class EngineFilterLevelsRenderer : public EngineTileRendererBinaryBase
{
public:
    EngineFilterLevelsRenderer(const EngineTileRendererContext& context, const EngineActionFilterBase& action);

    EngineRendererLevels state;

protected:
    void renderTileImpl(EngineTilePosition tile);
};

} // namespace Qvx::PaintEngine
