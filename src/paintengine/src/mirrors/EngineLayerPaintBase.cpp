/*
 * Gives a layer its content from an action stack, linked separately for each channel. The setter
 * syncs the stack mirror with the document, and the change callback relinks the existing branches
 * to it. In Passthru the path is background, actions input bridge, stack, content bridge, blend;
 * in other modes the actions input bridge is empty and the stack starts from nothing.
 */
#include "paintengine/src/mirrors/EngineLayerPaintBase.h"

#include "paintengine/src/mirrors/EngineStackActions.h"

namespace Qvx::PaintEngine {

namespace {
const EngineLayerPaintBase::Members kMembers;
}

EngineLayerPaintBase::Members::Members()
    : MembersBase(PaintData::DataLayerPaintBase::staticDescriptor(), &EngineLayerBase::Members::instance())
{
    entry(Actions).setter = [](EngineLayerPaintBase& l, EngineObjectContext& c) {
        syncChildObject(l.contentStack_, l.copy().actions, c, &l);
    };
    entry(Actions).onChange = [](EngineLayerPaintBase& l, const MemberNotification&) { l.onActionsChanged(); };
}

const EngineLayerPaintBase::Members& EngineLayerPaintBase::Members::instance()
{
    return kMembers;
}

EngineLayerPaintBase::EngineLayerPaintBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineLayerBase(owner, copy)
{
}

EngineLayerPaintBase::~EngineLayerPaintBase()
{
    // Goes before the base destructor releases the mask parts, as the stack has this layer as
    // owner.
    contentStack_.reset();
}

const EngineObjectBase::Members* EngineLayerPaintBase::members() const
{
    return &Members::instance();
}

const PaintData::DataLayerPaintBase& EngineLayerPaintBase::copy() const
{
    return *static_cast<const PaintData::DataLayerPaintBase*>(snapshot());
}

EngineCompositingBase::DagBranch* EngineLayerPaintBase::createBranch(uint32_t channel)
{
    auto* branch = new DagBranch(*this, channel); // entered into the branch map, which owns it
    // Has to follow construction, which connects everything except the content.
    wireContent(*branch);
    return branch;
}

void EngineLayerPaintBase::onActionsChanged()
{
    forEachBranch([&](DagBranch& b) { wireContent(b); });
}

void EngineLayerPaintBase::wireContent(DagBranch& branch)
{
    if (!contentStack_) {
        // Clears the link to a former stack, so the blend's content input reads an empty bridge.
        branch.contentBridge.connect(nullptr);
        return;
    }
    const BridgePair pins = contentStack_->channelPin(branch.channel);
    branch.contentBridge.connect(pins.second);
    // The stack reads the bridge, not the background directly. A mode change therefore only
    // reconnects the bridge in wireActionsInput, and this link stays valid.
    pins.first->connect(&branch.actionsInputBridge);
}

} // namespace Qvx::PaintEngine
