/*
 * Turns a brush action's blend nodes into tile renderers and picks each renderer's fragment
 * program. A node asked for a renderer builds one from the render context and passes it to the
 * context's queue. The renderer's constructor then reads a program key off its own state,
 * assembles the matching pieces and keeps the built program for its draws. The block rules at the
 * end feed the base class's classification of output blocks.
 */
#include "paintengine/src/tiles/EngineBrushBlendNodes.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineBrushBlendPrograms.h"

#include <memory>

namespace Qvx::PaintEngine {

namespace {

// A missing surface counts as 0 components, which switches on neither the one- nor the
// two-component define.
uint32_t componentsOf(const EngineTiledSurface* surface)
{
    return surface ? OglUtils::internalFormatInfo(surface->desc().internalFormat).count : 0;
}

template <typename Renderer> void queueRenderer(EngineNodeRenderContext& context, EngineDagNodeBase& node)
{
    // The queue takes ownership; with no queue the renderer is destroyed on return.
    auto renderer = std::make_unique<EngineTileRendererImpl<Renderer>>(tileRendererContext(context, node));
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

} // namespace

EngineBrushBlendProgramKey brushBlendProgramKey(const EngineActionBrushBase::TileRendererBase& renderer)
{
    EngineBrushBlendProgramKey key;
    key.destination = renderer.input0.surface != nullptr;
    key.source = renderer.input1.surface != nullptr;
    key.mask = renderer.input2.surface != nullptr;
    key.stencilAtBlend = renderer.stencilActive;
    key.stencilPositions = bool(renderer.stencilPositions);
    key.projection = renderer.action && renderer.action->usesProjection();
    // Without a source the count stays at the key's default of 4.
    key.sourceComponents = key.source ? componentsOf(renderer.input1.surface) : 4;
    key.outputComponents = componentsOf(&renderer.output.surface());
    return key;
}

EngineActionBrushBase::BlendNormalDagNode::BlendNormalDagNode(EngineActionBrushBase& owner, uint32_t channel)
    : EngineDagNodeBase(&owner, channel)
    , action(owner)
{
}

void EngineActionBrushBase::BlendNormalDagNode::createTileRenderer(EngineNodeRenderContext& context)
{
    queueRenderer<BlendNormalTileRendererBase>(context, *this);
}

EngineActionBrushBase::BlendPremulDagNode::BlendPremulDagNode(EngineActionBrushBase& owner, uint32_t channel)
    : EngineDagNodeBase(&owner, channel)
    , action(owner)
{
}

uint32_t EngineActionBrushBase::BlendPremulDagNode::jobTraits() const
{
    // The comparison is exact: opacity 1.0 gives 0x1C, 0.999 gives 0x18.
    return action.actionData().opacity == 1.0f ? kOpaqueTraits : kTraits;
}

void EngineActionBrushBase::BlendPremulDagNode::createTileRenderer(EngineNodeRenderContext& context)
{
    queueRenderer<BlendPremulTileRendererBase>(context, *this);
}

EngineActionBrushBase::BlendNormalTileRendererBase::BlendNormalTileRendererBase(
    const EngineTileRendererContext& context)
    : TileRendererBase(context)
{
    // The key can be read here because the base constructor has already settled the inputs and the
    // stencil.
    program = buildTileProgram(BrushBlendText::normalFragmentPieces(brushBlendProgramKey(*this)), stencilActive);
}

EngineBrushBlockRule EngineActionBrushBase::BlendNormalTileRendererBase::blockRule() const
{
    // Stamped normals are combined with the background, so neither a stamp of ones nor one equal
    // to the background fixes the result.
    return { false, false, stencilActive };
}

EngineActionBrushBase::BlendPremulTileRendererBase::BlendPremulTileRendererBase(
    const EngineTileRendererContext& context)
    : TileRendererBase(context)
{
    program = buildTileProgram(BrushBlendText::colourFragmentPieces(brushBlendProgramKey(*this)), stencilActive);
}

EngineBrushBlockRule EngineActionBrushBase::BlendPremulTileRendererBase::blockRule() const
{
    // Uses the effective opacity, because a uniform stencil with alpha 0.5 turns an opaque action
    // into one that no longer gives all ones.
    return { effectiveOpacity() == 1.0f, true, stencilActive };
}

} // namespace Qvx::PaintEngine
