/*
 * Draws the pending stamps of a brush action for one node. The constructor registers the renderer
 * with the action and turns the action, brush, output format and sources into the stamps context,
 * which must be complete before drawContent runs. That call hands the context to a UV or 3D
 * consumer, with this object as its host, and lets the node run the emitter through it. The
 * position reached goes back into the node, where the next renderer finds its start.
 */
#include "paintengine/src/tiles/EngineDagNodeStampsTileRenderer.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoi3D.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoiUV.h"

#include <memory>

namespace Qvx::PaintEngine {

namespace {

constexpr uint32_t kNormalChannel = 0x400000u;
// Inputs from this one on are not read by the stamps renderer.
constexpr uint32_t kInputCount = 3;

// The five numbers of a request key are the source request's fields in order.
EngineSourceRequest sourceRequest(const EngineSourceRequestKey& key)
{
    return { key.values[0], key.values[1], key.values[2], key.values[3], key.values[4] };
}

} // namespace

int32_t EngineDagNodeStamps::TileRenderer::stampsMode(
    bool hasColourSource, uint32_t components, uint32_t channel, bool alternateNormal)
{
    if (!hasColourSource)
        return EngineStampsRenderContext::NoColourSource;
    // The component count is tested before the channel, so the normal channel gets its own modes
    // only with four components.
    if (components != 4)
        return EngineStampsRenderContext::ColourOnOneOrTwoComponents;
    if (channel == kNormalChannel)
        return alternateNormal ? EngineStampsRenderContext::NormalChannelAlternate
                               : EngineStampsRenderContext::NormalChannel;
    return EngineStampsRenderContext::ColourOnFourComponents;
}

uint8_t EngineDagNodeStamps::TileRenderer::stampsFlags(
    const EngineActionBrushBase& action, const PaintData::DataBrush& brush)
{
    uint8_t f = 0;
    if (action.isProjection())
        f |= EngineStampsRenderContext::Projection;
    if (brush.filtering == PaintData::DataBrushFiltering_HQ)
        f |= EngineStampsRenderContext::NoFiltering;
    if (brush.cullingEnabled)
        f |= EngineStampsRenderContext::Culling;
    if (brush.alignment == PaintData::DataBrushAlignment_TangentWrap)
        f |= EngineStampsRenderContext::AlignmentThree;
    // The limit itself is excluded: a size of 0.2 leaves the flag clear, 0.25 sets it.
    if (brush.brushSize > 0.2f)
        f |= EngineStampsRenderContext::LargeBrush;
    if (action.wantsFloatStamps())
        f |= EngineStampsRenderContext::FloatStamps;
    return f;
}

EngineDagNodeStamps::TileRenderer::TileRenderer(const EngineTileRendererContext& rendererContext,
    EngineDagNodeStamps& stampsNode, uint64_t start, const DirtyBoundsSources& bounds)
    : EngineTileRendererSingleBase(rendererContext, bounds)
    , node(&stampsNode)
    , actionRegistration { rendererContext.renderContext, rendererContext.job, stampsNode.action() }
    , job(rendererContext.job)
    , startPosition(start)
{
    EngineActionBrushBase* action = node->action();
    action->setCurrentStampsRenderer(this);
    hasStamps = action->hasStamps();
    const PaintData::DataBrush* brush = action->brushData();
    const PaintData::DataActionBrushBase& doc = action->actionData();
    const uint32_t components = format.count;
    // Without a brush this stays false and the 3D path is taken, where the node finds no brush
    // data and returns the position unchanged.
    if (hasStamps && brush)
        uvSpace = brush->alignment == PaintData::DataBrushAlignment_UV;

    EngineSourceFactoryBase* colour = node->colourSource();
    context.mode = stampsMode(colour != nullptr, components, node->channel(), action->usesAlternateNormalMode());
    // The brush can be null, in which case the flags and the culling angle fall back to 0.
    context.flags = brush ? stampsFlags(*action, *brush) : 0;
    context.renderContext = renderContext;
    context.strokeSpace = 2;
    context.samplingWrap = int32_t(doc.projSamplingWrap);
    // Both counts start at zero; for grouped runs the node passes this context to setRunInstances
    // before each evaluation.
    context.instanceCount = 0;
    context.duplicates = 0;
    context.cullingAngle = brush ? brush->cullingAngle : 0.f;
    context.textureSet = action->paintContext();
    if (EngineSourceFactoryBase* second = node->secondSource()) {
        // Both lookups use the same five numbers, so the renderer and the source answer the same
        // request.
        context.secondRenderer = second->renderer(kSecondSourceKey);
        context.transparencySource = second->getRenderer(sourceRequest(kSecondSourceKey));
    }
    // stampsMode returns NoColourSource whenever the colour source is null, so colour can be used
    // here without another test.
    if (context.mode != EngineStampsRenderContext::NoColourSource) {
        // The first value is 4 for four components and 3 for any other count. A two-component
        // output on channel 5 gives 3, 0, 5, 1, 1.
        const EngineSourceRequestKey key { { components == 4 ? 4 : 3, 0, int32_t(node->channel()), 1, 1 } };
        context.colourRenderer = colour->renderer(key);
        context.colourSource = colour->getRenderer(sourceRequest(key));
    }
    const std::vector<const PaintData::DataStroke*>& strokes = action->strokeList();
    // A stencil applied after blending does not touch the stamps, unless the first stroke has copies.
    const bool stencilAfter = doc.stencilPostBlending && !strokes.empty() && strokes.front()->duplicateCount == 0;
    if (EngineSourceFactoryBase* stencil = action->stencilSource(); stencil && !stencilAfter) {
        // A stencil renderer set here also makes the node evaluate the strokes in grouped runs,
        // even without projection.
        context.stencilRenderer = stencil->renderer(kStencilKey);
        context.stencilSource = stencil->getRenderer(sourceRequest(kStencilKey));
    }
}

EngineDagNodeStamps::TileRenderer::~TileRenderer()
{
    // The action's slot holds a plain pointer to this object, so it must be emptied before the
    // object is gone.
    actionRegistration.action->setCurrentStampsRenderer(nullptr);
}

void EngineDagNodeStamps::TileRenderer::drawContent(EngineTilePosition)
{
    // The tile position is not used, as one call covers all pending strokes. Reads are given back
    // only afterwards, and inputs 0 to 2 keep theirs.
    evaluateStamps();
    if (job)
        job->releaseInputsFrom(kInputCount);
}

void EngineDagNodeStamps::TileRenderer::evaluateStamps()
{
    uint64_t position = startPosition;
    if (hasStamps) {
        if (uvSpace) {
            // The consumer lives for this one evaluation and keeps to this renderer's own region
            // and context, as the node does with the context it is passed.
            EngineStampsConsumerRoiUV consumer(this, &roi, &context);
            position = node->evaluateStampsUV(consumer, position, context);
        } else {
            EngineStampsConsumerRoi3D consumer(this, &roi, &context);
            position = node->evaluateStamps3D(consumer, position, context);
        }
    }
    node->setStampPosition(position);
}

bool EngineDagNodeStamps::TileRenderer::openTarget(boost::optional<EngineTileWriteCursor>& slot, int options)
{
    // The base opens the target first; the host interface then learns whether it was empty.
    EngineTileRendererSingleBase::openTarget(slot, uint32_t(options));
    return targetWasEmpty();
}

void EngineDagNodeStamps::TileRenderer::dropFrameDirtyBounds3D()
{
    // Only the tracking flag is cleared, the box itself is left alone. Without a frame source
    // there is nothing to drop.
    if (boundsSources.frame)
        boundsSources.frame->boundsTracked = false;
}

EngineStampDrawing& EngineDagNodeStamps::TileRenderer::stampDrawing()
{
    return node->action()->stampDrawing();
}

void EngineDagNodeStamps::createTileRenderer(EngineNodeRenderContext& context)
{
    // stampPosition() gives 0 while the node keeps no output, so a stored position of 120 without
    // a cache restarts at the first stamp.
    auto renderer = std::make_unique<TileRenderer>(tileRendererContext(context, *this), *this, stampPosition());
    // Without a queue the renderer is destroyed on return, which clears the action's slot again,
    // and its drawContent is not called from here.
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

} // namespace Qvx::PaintEngine
