/*
 * Creates the tile renderers that lay down clone and smudge stamps, and runs their stamp walks. An
 * action's createStampsTileRenderer queues a renderer for the stamps node, starting at the node's
 * stampPosition(). Its emitStamps goes through walkWith, which builds a consumer for UV or 3D
 * stamp pages, publishes it on the action as the copy source and passes it to the node's
 * evaluation. Clone and smudge share this path and differ in the consumer template they supply.
 */
#include "paintengine/src/actions/EngineActionCloneSmudge.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsConsumerCloneSmudge.h"
#include "paintengine/src/strokes/EngineStampsConsumerHost.h"
#include "paintengine/src/strokes/EngineStampsEngineLookup.h"
#include "paintengine/src/tiles/EngineTileOutputWriter.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

namespace Qvx::PaintEngine {

namespace {

// The start position is read from the node here, when the renderer is built, not later when it
// emits.
template <typename Renderer>
void queueStampsRenderer(EngineNodeRenderContext& context, EngineActionCopyBase::DagNodeStamps& node)
{
    // The renderers are 64-byte aligned types: the aligned allocation keeps that.
    auto renderer = std::make_unique<Renderer>(tileRendererContext(context, node), node, node.stampPosition());
    // Without a queue the renderer stays owned by the local pointer and is destroyed on return, so
    // the call leaves nothing to run.
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

// Runs the node's page walk with a consumer of the stamps' space, published as the action's copy source for
// the walk.
template <template <typename> class Consumer>
uint64_t walkWith(EngineActionCopyBase::DagNodeStamps::TileRenderer& r, uint64_t position)
{
    // The downcast holds because DagNodeStamps is constructed from an EngineActionCopyBase and
    // passes that same object on as its action.
    auto& action = static_cast<EngineActionCopyBase&>(*r.node->action());
    // The consumer gets the output surface only from a multi-tile renderer and must cope with null
    // otherwise. The parameters point into the renderer, so they are valid only while it lives.
    EngineCopyConsumerParams params { &r, r.isMultiTile() ? &r.output.surface() : nullptr, &r.context,
        r.background.surface, &r.roi };
    if (!r.uvSpace) {
        Consumer<EngineStampPage3D> consumer(params);
        // The action stores a bare pointer to the consumer. Declaring the scope after the consumer
        // makes it end first, so the publication is over before the consumer is destroyed; keep
        // this order in both branches.
        EngineCopySourceScope publishing(action, &consumer);
        return r.node->evaluateStamps3D(consumer, position, r.context);
    }
    Consumer<EngineStampPageUV> consumer(params);
    EngineCopySourceScope publishing(action, &consumer);
    return r.node->evaluateStampsUV(consumer, position, r.context);
}

} // namespace

EngineActionCopyKind::EngineActionCopyKind(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot)
    : EngineActionCopyBase(owner, snapshot)
{
}

EngineActionCopyKind::~EngineActionCopyKind() = default;

EngineStampPagePools& EngineActionCopyKind::stampPagePools()
{
    return engineStampPagePools(currentStampsRenderer(), ownPools_);
}

EngineStampDrawing& EngineActionCopyKind::stampDrawing()
{
    return engineStampDrawing(currentStampsRenderer());
}

EngineTextureSetContext* EngineActionCopyKind::paintContext() const
{
    return enginePaintContext(*this);
}

EngineActionClone::EngineActionClone(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot)
    : EngineActionCopyKind(owner, snapshot)
{
}

void EngineActionClone::createStampsTileRenderer(EngineNodeRenderContext& context, DagNodeStamps& node)
{
    // The unqualified name resolves to the renderer nested in this class, so the identical line in
    // the smudge action queues a different type.
    queueStampsRenderer<StampsTileRenderer>(context, node);
}

EngineActionSmudge::EngineActionSmudge(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot)
    : EngineActionCopyKind(owner, snapshot)
{
}

void EngineActionSmudge::createStampsTileRenderer(EngineNodeRenderContext& context, DagNodeStamps& node)
{
    queueStampsRenderer<StampsTileRenderer>(context, node);
}

uint64_t EngineActionClone::StampsTileRenderer::emitStamps(uint64_t position)
{
    return walkWith<EngineStampsConsumerClone>(*this, position);
}

uint64_t EngineActionSmudge::StampsTileRenderer::emitStamps(uint64_t position)
{
    return walkWith<EngineStampsConsumerSmudge>(*this, position);
}

// Ties each document action type to the mirror class that the factory makes for it.
void registerCopyActionTypes(EngineFactory& factory)
{
    factory.registerType<PaintData::DataActionClone, EngineActionClone>();
    factory.registerType<PaintData::DataActionSmudge, EngineActionSmudge>();
}

} // namespace Qvx::PaintEngine
