#pragma once

// The renderer of a stamps node for one frame: it fills the stamps render context from the action, the brush
// and the node's sources, runs the emitter through a region-of-interest consumer of the brush's stamp space,
// which draws the new stamps into the draw target, and stores the reached stamp position back into the node.
// The single-input base then copies what was drawn into the output tiles. For its lifetime it is the
// action's current stamps renderer. The base of the copy, clone and smudge stamp renderers.
//
// Engine thread only, with the engine's context current.

#include "paintengine/src/strokes/EngineStampsConsumerHost.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"
#include "paintengine/src/tiles/EngineDagNodeStamps.h"
#include "paintengine/src/tiles/EngineTileRendererSingleBase.h"

#include <cstdint>

namespace Qvx::PaintData {
class DataBrush;
}

namespace Qvx::PaintEngine {

class alignas(64) EngineDagNodeStamps::TileRenderer : public EngineTileRendererSingleBase,
                                                      public EngineStampsConsumerHost
{
public:
    // The request keys of the sources: the second source and the stencil; the colour source's is made from
    // the output's component count and the node's channel.
    static constexpr EngineSourceRequestKey kSecondSourceKey { { 3, 3, 0, 3, 1 } };
    static constexpr EngineSourceRequestKey kStencilKey { { 3, 3, 0, 3, 1 } };

    // Published through the action's current-renderer slot for the renderer's lifetime.
    struct ActionRegistration
    {
        EngineRenderContext* backEnd = nullptr;
        EngineRenderJob* job = nullptr;
        EngineActionBrushBase* action = nullptr;
    };

    // `startPosition` is the node's stamp position when the render began (0 when it keeps no output).
    TileRenderer(const EngineTileRendererContext& context, EngineDagNodeStamps& node, uint64_t startPosition,
        const DirtyBoundsSources& bounds = DirtyBoundsSources {});
    // Clears the action's current-renderer slot.
    ~TileRenderer() override;

    // Evaluates the stamps, then gives back the reads of the inputs the renderer does not use.
    void drawContent(EngineTilePosition tile) override;
    // Runs the emitter from the start position with a consumer of the stamp space; the position reached
    // (the start position when nothing is evaluated) goes back into the node.
    virtual void evaluateStamps();

    // The stamps context's mode for an output of `components` components.
    static int32_t stampsMode(bool hasColourSource, uint32_t components, uint32_t channel, bool alternateNormal);
    // Its flag bits from the action and the brush.
    static uint8_t stampsFlags(const EngineActionBrushBase& action, const PaintData::DataBrush& brush);

    EngineTileGrid stampsTileGrid() const override { return tileGrid(); }
    EngineRenderContext* glRenderContext() const override { return renderContext; }
    bool openTarget(boost::optional<EngineTileWriteCursor>& slot, int options) override;
    bool targetFullyAllocated() const override { return drawTarget().isFull(); }
    void commitTouchedPages() override { EngineTileRendererSingleBase::commitTouchedPages(); }
    void setDirtyBounds3D(const std::array<float, 6>& box) override
    {
        EngineTileRendererSingleBase::setDirtyBounds3D(box);
    }
    void dropFrameDirtyBounds3D() override;
    EngineStampDrawing& stampDrawing() override;

    EngineDagNodeStamps* node;
    ActionRegistration actionRegistration;
    EngineRenderJob* job;
    bool hasStamps = false;
    bool uvSpace = false;
    EngineStampsRenderContext context;
    uint64_t startPosition;
};

} // namespace Qvx::PaintEngine
