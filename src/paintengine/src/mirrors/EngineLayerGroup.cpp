/*
 * Keeps a mirror of the folder's sub-stack and links it into each channel branch as the layer's
 * content. A change of the sub-stack first syncs the mirror, then rewires the existing branches;
 * new branches are wired on creation. Blending and masking stay in the layer base.
 */
#include "paintengine/src/mirrors/EngineLayerGroup.h"

#include "paintengine/src/mirrors/EngineStackLayers.h"
#include "paintengine/src/mirrors/EngineSubStackContent.h"

namespace Qvx::PaintEngine {

EngineLayerGroup::Members::Members()
    : MembersBase(PaintData::DataLayerGroup::staticDescriptor(), &EngineLayerBase::Members::instance())
{
    entry(SubStack).setter
        = [](EngineLayerGroup& g, EngineObjectContext& c) { syncChildObject(g.subStack_, g.copy().subStack, c, &g); };
    entry(SubStack).onChange = [](EngineLayerGroup& g, const MemberNotification&) {
        g.forEachBranch([&](DagBranch& b) { g.wireContent(b); });
    };
    // GUICollapsedState: claimed with no callback, so a change reaches nothing.
}

const EngineLayerGroup::Members& EngineLayerGroup::Members::instance()
{
    // Built on first use, after the layer table it chains to.
    static const Members table;
    return table;
}

EngineLayerGroup::EngineLayerGroup(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineLayerBase(owner, copy)
{
}

EngineLayerGroup::~EngineLayerGroup()
{
    // Destroyed while the base's mask parts and depth still exist, since the nested mirrors have
    // this folder as owner.
    subStack_.reset();
}

const EngineObjectBase::Members* EngineLayerGroup::members() const
{
    return &Members::instance();
}

const PaintData::DataLayerGroup& EngineLayerGroup::copy() const
{
    return *static_cast<const PaintData::DataLayerGroup*>(snapshot());
}

EngineCompositingBase::DagBranch* EngineLayerGroup::createBranch(uint32_t channel)
{
    auto* branch = new DagBranch(*this, channel); // entered into the branch map, which owns it
    // The branch constructor leaves the content open, so this completes it.
    wireContent(*branch);
    return branch;
}

void EngineLayerGroup::wireContent(DagBranch& branch)
{
    // Passes the actions input bridge rather than the background, so a later switch to or from
    // Passthru needs no rewiring here.
    linkSubStackContent(subStack_.get(), branch.channel, branch.contentBridge, branch.actionsInputBridge);
}

} // namespace Qvx::PaintEngine
