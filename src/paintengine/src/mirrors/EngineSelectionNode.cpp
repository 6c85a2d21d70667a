/*
 * Wires one mask through a selection: each branch has a base bridge fed by the parent's channel 0
 * or by a constant, then the action stack if there is one, then the output bridge. Creating a
 * branch wires both halves in that order. Afterwards a change of the action member rewires only
 * the second half, and a change of the initial mask only rewrites the constant, which the branches
 * of a root node share.
 */
#include "paintengine/src/mirrors/EngineSelectionNode.h"

#include "paintengine/src/mirrors/EngineStackActions.h"

namespace Qvx::PaintEngine {

EngineSelectionNode::Members::Members()
    : MembersBase(PaintData::DataSelectionNode::staticDescriptor(), nullptr)
{
    entry(Actions).setter = [](EngineSelectionNode& n, EngineObjectContext& c) {
        syncChildObject(n.selectionActions_, n.copy().actions, c, &n);
    };
    // A stack that appeared or went away moves the point the output reads from, so existing
    // branches are wired again. The cast holds because createBranch makes only this class's
    // DagBranch.
    entry(Actions).onChange = [](EngineSelectionNode& n, const MemberNotification&) {
        for (const auto& branch : n.branches())
            n.wireActions(static_cast<DagBranch&>(*branch.second));
    };
    entry(Children).setter = [](EngineSelectionNode& n, EngineObjectContext& c) {
        syncChildList(n.childSelections_, n.copy().children, &n, c);
    };
    entry(Children).onChange = &EngineObjectBase::CommitPushDirty;
    entry(MaskInitial).onChange = [](EngineSelectionNode& n, const MemberNotification&) { n.onMaskInitialChanged(); };
}

const EngineSelectionNode::Members& EngineSelectionNode::Members::instance()
{
    static const Members table;
    return table;
}

// A parent of another type leaves parentSelection_ null, and that null is what marks a root node.
EngineSelectionNode::EngineSelectionNode(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineCompositingBase(parent, snapshot)
    , parentSelection_(dynamic_cast<EngineSelectionNode*>(parent))
{
}

EngineSelectionNode::~EngineSelectionNode()
{
    initialSource_.reset();
    for (auto& child : childSelections_)
        child.reset();
    childSelections_.clear();
    selectionActions_.reset();
}

void EngineSelectionNode::onUnhandledChange(const EngineChangeSet*) { }

const EngineObjectBase::Members* EngineSelectionNode::members() const
{
    return &Members::instance();
}

int32_t EngineSelectionNode::channelMode(const EngineCompositingBase*) const
{
    return 1;
}

const PaintData::DataSelectionNode& EngineSelectionNode::copy() const
{
    return *static_cast<const PaintData::DataSelectionNode*>(snapshot());
}

EngineSelectionNode::DagBranch* EngineSelectionNode::selectionBranch(uint32_t channel) const
{
    const auto it = branches().find(channel);
    return it == branches().end() ? nullptr : static_cast<DagBranch*>(it->second);
}

EngineCompositingBase::DagBranch* EngineSelectionNode::createBranch(uint32_t channel)
{
    auto* branch = new DagBranch(*this, channel); // entered into the branch map, which owns it
    wireBase(*branch);
    wireActions(*branch);
    return branch;
}

void EngineSelectionNode::updateInitialValue()
{
    const float v = copy().maskInitial == PaintData::DataMaskInitial_All ? 1.0f : 0.0f;
    initialSource_->value = { v, v, v, v };
}

void EngineSelectionNode::wireBase(DagBranch& branch)
{
    if (parentSelection_) {
        branch.baseBridge.connect(parentSelection_->channelPin(0).second);
        return;
    }
    // Made for the first branch and reused by later ones; the value is set before anything
    // connects to it.
    if (!initialSource_) {
        initialSource_ = std::make_unique<EngineDagNodeUniform>(this, branch.channel);
        updateInitialValue();
    }
    branch.baseBridge.connect(initialSource_.get());
}

// Both paths link to the base bridge, not to what feeds it, so this can be repeated without
// touching the result of wireBase. In the pin pair, first is the stack's input and second its
// output.
void EngineSelectionNode::wireActions(DagBranch& branch)
{
    if (!selectionActions_) {
        branch.outputBridge.connect(&branch.baseBridge);
        return;
    }
    const BridgePair pins = selectionActions_->channelPin(0);
    pins.first->connect(&branch.baseBridge);
    branch.outputBridge.connect(pins.second);
}

void EngineSelectionNode::onMaskInitialChanged()
{
    // A child starts from its parent; before the first branch the value is read when the constant is made.
    if (parentSelection_ || !initialSource_)
        return;
    // The value goes in before the invalidation, so a later evaluation reads the new one.
    updateInitialValue();
    initialSource_->setFlags(0);
}

EngineSelectionNode::DagBranch::DagBranch(EngineSelectionNode& node, uint32_t channel)
    : EngineCompositingBase::DagBranch(node, channel)
{
}

} // namespace Qvx::PaintEngine
