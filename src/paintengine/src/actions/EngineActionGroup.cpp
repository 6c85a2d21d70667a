/*
 * Builds and rewires the per-channel graph of an action group. A new branch has a blend node that
 * already holds the document's blending; the Passthru wiring is then read from that node, and the
 * content bridge is linked to the sub-stack. Later edits arrive through the member table: a
 * changed sub-stack relinks the content, and a changed blending goes into the node first and into
 * the wiring second. applyChanges repeats the Passthru wiring before the base class takes the
 * change.
 */
#include "paintengine/src/actions/EngineActionGroup.h"

#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/src/mirrors/EngineSubStackContent.h"

namespace Qvx::PaintEngine {

EngineActionGroup::Members::Members()
    : MembersBase(PaintData::DataActionGroup::staticDescriptor(), &EngineActionBase::Members::instance())
{
    entry(SubStack).setter
        = [](EngineActionGroup& g, EngineObjectContext& c) { syncChildObject(g.subStack_, g.copy().subStack, c, &g); };
    // A branch linked earlier may still read the previous sub-stack, so the link is made again for
    // all of them.
    entry(SubStack).onChange = [](EngineActionGroup& g, const MemberNotification&) {
        g.forEachBranch([&](DagBranch& b) { g.wireContent(b); });
    };
    entry(PerChannelBlending).onChange = [](EngineActionGroup& g, const MemberNotification&) {
        g.forEachBranch([&](DagBranch& b) { g.refreshBlend(b); });
    };
}

const EngineActionGroup::Members& EngineActionGroup::Members::instance()
{
    // Built on first use: its base is the action table, itself built on first use.
    static const Members table;
    return table;
}

EngineActionGroup::EngineActionGroup(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineActionBase(parent, snapshot)
{
}

EngineActionGroup::~EngineActionGroup()
{
    subStack_.reset();
}

const EngineObjectBase::Members* EngineActionGroup::members() const
{
    return &Members::instance();
}

const PaintData::DataActionGroup& EngineActionGroup::copy() const
{
    return *static_cast<const PaintData::DataActionGroup*>(snapshot());
}

EngineActionGroup::DagBranch* EngineActionGroup::groupBranch(uint32_t channel) const
{
    const auto it = branches().find(channel);
    return it == branches().end() ? nullptr : static_cast<DagBranch*>(it->second);
}

EngineBlending EngineActionGroup::blendingFor(uint32_t channel) const
{
    const auto& entries = copy().perChannelBlending;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The channel types are a bit mask and the first match wins. With masks 1 and 6, channel 4
        // takes the second entry, since 6 & 4 is 4, while channel 8 matches neither and ends at
        // Disable.
        if (channel == 0 || (entries[i].channelTypes & channel) != 0)
            return { uint32_t(entries[i].blendingMode), entries[i].opacity };
    }
    return { BlendDisable, 1.0f };
}

EngineCompositingBase::DagBranch* EngineActionGroup::createBranch(uint32_t channel)
{
    auto* branch = new DagBranch(*this, channel); // entered into the branch map, which owns it
    wirePassthru(*branch);
    wireContent(*branch);
    return branch;
}

void EngineActionGroup::wirePassthru(DagBranch& branch)
{
    const EngineBlending& held = branch.blendNode.blending();
    const bool passthru = held.mode == BlendPassthru;
    // Outside Passthru the sub-stack starts from nothing, so the content below enters once, at the
    // blend.
    branch.actionsInputBridge.connect(passthru ? &branch.inputBridge : nullptr);
    // The comparison is exact: at 0.99 the blend node stays in the path, so opacity and mask still
    // apply.
    if (passthru && held.opacity == 1.0f)
        branch.resultBridge.connect(&branch.contentBridge);
    else
        branch.resultBridge.connect(&branch.blendNode);
}

void EngineActionGroup::wireContent(DagBranch& branch)
{
    linkSubStackContent(subStack_.get(), branch.channel, branch.contentBridge, branch.actionsInputBridge);
}

void EngineActionGroup::refreshBlend(DagBranch& branch)
{
    const EngineBlending wanted = blendingFor(branch.channel);
    const EngineBlending& held = branch.blendNode.blending();
    if (wanted.mode == held.mode && wanted.opacity == held.opacity)
        return;
    // The node must hold the new blending before wirePassthru runs, because that reads the node
    // and not the document; swapped, the wiring would follow the old mode.
    branch.blendNode.setBlending(wanted);
    wirePassthru(branch);
    branch.blendNode.setFlags(0);
}

void EngineActionGroup::applyChanges(EngineUpdateContext& context)
{
    forEachBranch([](DagBranch& b) { wirePassthru(b); });
    EngineActionBase::applyChanges(context);
}

EngineActionGroup::DagBranch::DagBranch(EngineActionGroup& group, uint32_t channel)
    : EngineActionBase::DagBranch(group, channel)
    , blendNode(&group, channel, group.blendingFor(channel))
{
    // The inputs point at the branch's bridges, so later rewiring moves the bridges and leaves
    // these links alone.
    blendNode.input(0).connect(&inputBridge);
    blendNode.input(1).connect(&contentBridge);
    blendNode.input(2).connect(&maskBridge);
    // No selection means everything is selected: the blend must not read a missing mask as black.
    blendNode.setMaskMatte(1.0f);
}

} // namespace Qvx::PaintEngine
