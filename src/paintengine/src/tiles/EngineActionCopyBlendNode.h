#pragma once

// The last node of a clone or smudge channel: it mixes the copy stamps node's result (input 1: the channel
// content with the copied pixels laid down under the stamps, premultiplied by alpha) back into the
// background (input 0) with the action's opacity, its mask (input 2) and its stencil. It has no blending
// mode: the un-premultiplied copy replaces the background, weighted by opacity x mask x stencil; normals are
// mixed and renormalised. With a complete copy, full opacity, no mask and no stencil the background is not
// read at all. Engine thread only.

#include "paintengine/src/actions/EngineActionCopyBase.h"
#include "paintengine/src/core/EngineDagNodeBase.h"

namespace Qvx::PaintEngine {

class EngineActionCopyBase::DagNodeBlend : public EngineDagNodeBase
{
public:
    static constexpr uint32_t kTraits = 24;

    DagNodeBlend(EngineActionCopyBase* action, uint32_t channel);

    uint32_t jobTraits() const override { return kTraits; }
    uint32_t traits() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    class TileRendererBase;

    EngineActionCopyBase* action;
};

} // namespace Qvx::PaintEngine
