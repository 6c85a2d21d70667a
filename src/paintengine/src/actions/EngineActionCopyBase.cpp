/*
 * Wires the per-channel graph of actions that copy existing pixels, and owns the copy source that
 * their stamps nodes are keyed by. Each branch runs rewire on construction and again after every
 * change, choosing between passing the background through and blending copied stamps over it. The
 * stamps node hands the making of its tile renderer back to the action, where the derived kind
 * decides the type.
 */
#include "paintengine/src/actions/EngineActionCopyBase.h"

#include "paintengine/src/actions/EngineActionCopySources.h"
#include "paintengine/src/tiles/EngineActionCopyBlendNode.h"
#include "paintengine/src/tiles/EngineActionCopyStamps.h"

namespace Qvx::PaintEngine {

EngineActionCopyBase::EngineActionCopyBase(EngineObjectBase* owner, PaintData::DataObjectBase* snapshot)
    : EngineActionBrushBase(owner, snapshot)
{
}

EngineActionCopyBase::~EngineActionCopyBase()
{
    // Releases the factory, which refers back to this action, while the brush base is still whole.
    copySourceFactory_.reset();
}

EngineCompositingBase::DagBranch* EngineActionCopyBase::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel);
}

EngineActionCopyBase::SourceFactory& EngineActionCopyBase::copySourceFactory()
{
    // Later calls return the same object, so stamps node keys built from its address stay
    // comparable from one rewire to the next.
    if (!copySourceFactory_)
        copySourceFactory_ = std::make_unique<SourceFactory>(*this);
    return *copySourceFactory_;
}

EngineActionCopyBase::DagBranch* EngineActionCopyBase::copyBranch(uint32_t channel)
{
    // The cast relies on createBranch, which makes this DagBranch type. A null from the lookup
    // stays null, and SourceFactory::createRenderer tests for it.
    return static_cast<DagBranch*>(branchFor(channel));
}

EngineActionCopyBase::DagBranch::DagBranch(EngineActionCopyBase& action, uint32_t channel)
    : EngineActionBrushBase::DagBranch(action, channel)
    , copyAction(action)
{
    // Needs copyAction already set, since rewire asks it for the channel's source.
    rewire();
}

EngineActionCopyBase::DagBranch::~DagBranch()
{
    blendNode.reset();
}

void EngineActionCopyBase::DagBranch::applyChange(EngineChannelChange& change)
{
    EngineActionBrushBase::DagBranch::applyChange(change);
    // A change can add, swap or remove the channel's source, so the wiring is chosen anew once the
    // base has applied it.
    rewire();
}

EngineDagNodeStamps* EngineActionCopyBase::DagBranch::createStampsNode(const StampsNodeKey& key)
{
    return new DagNodeStamps(copyAction, key);
}

void EngineActionCopyBase::DagBranch::rewire()
{
    EngineSourceBase* source = copyAction.sourceFor(channel);
    // The result is linked to the input first, so it no longer reads the blend node when that is
    // destroyed below.
    if (!source) {
        // Nothing to copy with in this channel: the background passes unchanged.
        resultBridge.asLink()->connect(inputBridge.asPin());
        releaseStampsNode();
        blendNode.reset();
        return;
    }
    if (!blendNode)
        blendNode = std::make_unique<DagNodeBlend>(&copyAction, channel);
    resultBridge.connect(blendNode.get());
    blendNode->input(0).connect(&inputBridge);
    blendNode->input(2).connect(&maskBridge);
    // The bound source is part of the key, so binding another source asks for a different stamps
    // node, while the blend node is kept.
    acquireStampsNode({ channel, &copyAction.copySourceFactory(), source });
    if (stampsNode) {
        blendNode->input(1).connect(stampsNode);
        stampsNode->input(0).connect(&inputBridge);
    }
}

EngineActionCopyBase::DagNodeStamps::DagNodeStamps(EngineActionCopyBase& action, const StampsNodeKey& key)
    : EngineDagNodeStamps(&action, &action, { key.channel, key.colourSource, key.secondSource })
    , copyAction(action)
{
}

void EngineActionCopyBase::DagNodeStamps::createTileRenderer(EngineNodeRenderContext& context)
{
    copyAction.createStampsTileRenderer(context, *this);
}

EngineActionCopyBase::DagNodeBlend::DagNodeBlend(EngineActionCopyBase* action, uint32_t channel)
    : EngineDagNodeBase(action, channel)
    , action(action)
{
}

} // namespace Qvx::PaintEngine
