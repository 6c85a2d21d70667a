/*
 * Shows another layer's content by holding a private mirror built from that layer's snapshot. The
 * member table points a registry watch at the model; the watch's callback and the member's change
 * callback both resolve the copy again, relink the branches and push the change upward. Resolving
 * must come before linking, because the links are taken from the copy currently held.
 */
#include "paintengine/src/mirrors/EngineLayerInstance.h"

#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineSubStackContent.h"

namespace Qvx::PaintEngine {

EngineLayerInstance::Members::Members()
    : MembersBase(PaintData::DataLayerInstance::staticDescriptor(), &EngineLayerBase::Members::instance())
{
    // Moves the watch alone; the copy is resolved by the change callback, or by registerInto at
    // first registration.
    entry(Model).setter = [](EngineLayerInstance& l, EngineObjectContext& c) { l.watchModel(c); };
    entry(Model).onChange
        = [](EngineLayerInstance& l, const MemberNotification& n) { l.onModelRegistered(*n.context); };
}

const EngineLayerInstance::Members& EngineLayerInstance::Members::instance()
{
    // Built on first use, after the layer table it chains to.
    static const Members table;
    return table;
}

EngineLayerInstance::EngineLayerInstance(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineLayerBase(owner, copy)
    , modelWatch_([this](EngineObjectContext& context) { onModelRegistered(context); })
{
}

EngineLayerInstance::~EngineLayerInstance()
{
    modelMirror_.reset();
    // The callback is cleared before unlinking so that the watch cannot call into an instance
    // being destroyed.
    modelWatch_.setCallback({});
    modelWatch_.hook_.unlink();
}

const EngineObjectBase::Members* EngineLayerInstance::members() const
{
    return &Members::instance();
}

const PaintData::DataLayerInstance& EngineLayerInstance::copy() const
{
    return *static_cast<const PaintData::DataLayerInstance*>(snapshot());
}

uint64_t EngineLayerInstance::modelUid() const
{
    return copy().model.uid;
}

void EngineLayerInstance::registerInto(EngineObjectContext& context)
{
    // The base call comes first because it runs the setter that subscribes the watch; resolveModel
    // reads that watch.
    EngineLayerBase::registerInto(context);
    resolveModel(context);
}

void EngineLayerInstance::watchModel(EngineObjectContext& context)
{
    if (context.registry)
        context.registry->subscribe(modelWatch_, modelUid());
}

bool EngineLayerInstance::modelEnclosesInstance() const
{
    // Compares with the watch's key, and starts at the instance itself. For an instance inside a
    // folder with uid 4, watching 4 returns true: a copy of that folder would hold another such
    // instance, and so on without end.
    const uint64_t model = modelWatch_.key();
    for (const EngineCompositingBase* o = this; o; o = o->parentCompositing()) {
        if (o->uid() == model)
            return true;
    }
    return false;
}

void EngineLayerInstance::resolveModel(EngineObjectContext& context)
{
    if (modelWatch_.isSubscribed() && modelEnclosesInstance())
        return;
    // A missing target and a target that is not a layer both end as null here, so the sync below
    // receives no object.
    auto* model = dynamic_cast<EngineLayerBase*>(modelWatch_.target());
    syncChildObject(modelMirror_, model ? model->snapshot() : nullptr, context, this, uid());
}

void EngineLayerInstance::onModelRegistered(EngineObjectContext& context)
{
    // While a subtree holding this instance leaves the registry, the walk may already hold the copy: it must
    // not be destroyed under it. The instance goes with its copy anyway.
    if (!context.registry || context.registry->find(treeKey()) != this)
        return;
    resolveModel(context);
    // Runs even if resolveModel returned early on a cycle; the branches are then linked again to
    // the copy already held.
    forEachBranch([&](DagBranch& b) { wireContent(b); });
    commitPushDirty(*this);
}

EngineCompositingBase::DagBranch* EngineLayerInstance::createBranch(uint32_t channel)
{
    auto* branch = new DagBranch(*this, channel); // entered into the branch map, which owns it
    wireContent(*branch);
    return branch;
}

void EngineLayerInstance::wireContent(DagBranch& branch)
{
    linkSubStackContent(modelMirror_.get(), branch.channel, branch.contentBridge, branch.actionsInputBridge);
}

} // namespace Qvx::PaintEngine
