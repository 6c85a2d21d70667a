#pragma once

// What a brush action draws its stamps with while one of its stamps renderers runs: the stamp page pools and
// the stamp drawing of the engine that renderer renders in, and the texture set it paints. Engine thread only.

#include <memory>

namespace Qvx::PaintEngine {

class EngineActionBrushBase;
class EngineStampDrawing;
class EngineStampPagePools;
class EngineTextureSetContext;
class EngineTileRendererBase;

// The engine's pools; outside a render, or when the engine keeps none, `own` (made on first need).
EngineStampPagePools& engineStampPagePools(
    const EngineTileRendererBase* stampsRenderer, std::unique_ptr<EngineStampPagePools>& own);
// The engine's stamp drawing; outside a render, or when the engine has none, one that draws nothing.
EngineStampDrawing& engineStampDrawing(const EngineTileRendererBase* stampsRenderer);
// The frame's context of the texture set the action paints while one of its stamps renderers runs; else null.
EngineTextureSetContext* enginePaintContext(const EngineActionBrushBase& action);

} // namespace Qvx::PaintEngine
