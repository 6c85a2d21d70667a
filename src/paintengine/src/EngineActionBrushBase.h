#pragma once

// What the stamps node asks of the brush action that owns it (paint, projection paint, eraser, clone, smudge):
// its documents, the emitter of its brush with the stamp page pools, the answers that shape the stamps, the
// stencil source, the sharing of the flatten cache with the action's other stamps nodes, the renderer slot
// through which the action reaches the renderer drawing its stamps, and the stamp drawing objects.
//
// Engine thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::PaintData {
class DataActionBrushBase;
class DataBrush;
class DataStroke;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineEmitterBase;
class EngineSourceFactoryBase;
class EngineStampDrawing;
class EngineStampPagePools;
class EngineStampsFlattenCache;
class EngineTextureSetContext;
class EngineTileRendererBase;

class EngineActionBrushBase
{
public:
    virtual ~EngineActionBrushBase() = default;

    virtual const PaintData::DataActionBrushBase& actionData() const = 0;
    // The brush document; null without a brush.
    virtual const PaintData::DataBrush* brushData() const = 0;
    // The action's strokes, in drawing order.
    virtual const std::vector<const PaintData::DataStroke*>& strokeList() const = 0;
    // The emitter of the brush; null without one.
    virtual EngineEmitterBase* emitter() const = 0;
    virtual EngineStampPagePools& stampPagePools() = 0;
    // The texture set the stamps are placed on (its mesh queries); null when none.
    virtual EngineTextureSetContext* paintContext() const { return nullptr; }

    // The brush has an emitter and the action does not block its stamps.
    virtual bool hasStamps() const = 0;
    // Projection paint.
    virtual bool isProjection() const { return false; }
    // Clone and smudge: stamps carry floats.
    virtual bool wantsFloatStamps() const { return false; }
    // The alternative encoding of the normal channel (projection paint, clone, smudge).
    virtual bool usesAlternateNormalMode() const { return false; }
    // Stamps replace what lies under them instead of blending over it (clone, smudge).
    virtual bool stampsReplace() const { return false; }
    // The emitter's evaluator mode for the stroke list: 1 for clone, else 0.
    virtual int evaluatorMode() const { return 0; }
    // The source of the stencil; null without one.
    virtual EngineSourceFactoryBase* stencilSource() const { return nullptr; }

    // Hands the cache to the owning branch of every stamps node the action lists.
    virtual void shareFlattenCache(const std::shared_ptr<EngineStampsFlattenCache>& cache) = 0;
    // The renderer drawing the action's stamps now; null between renders.
    virtual void setCurrentStampsRenderer(EngineTileRendererBase* renderer) = 0;
    virtual EngineStampDrawing& stampDrawing() = 0;
};

} // namespace Qvx::PaintEngine
