#pragma once

// A selection: one single-channel mask of a texture-set stack. A root node (in the material stack's list)
// starts from a constant, white with alpha 1 for "all" and zero for "none"; a child node starts from its
// parent's mask. Each node runs its own action stack over that start, always in channel 0, and its output is
// read by its child nodes and by every action whose selection names it. A node without actions outputs its
// start unchanged. Engine thread only.

#include "paintdata/src/DataActions.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/tiles/EngineDagNodeUniform.h"

#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineStackActions;

class EngineSelectionNode : public EngineCompositingBase
{
public:
    enum MemberIndices : uint32_t
    {
        Actions = 0,
        Children = 1,
        MaskInitial = 2,
    };
    class Members;

    // The branch's input bridge is never linked: a selection does not sit in a stack. The base bridge carries
    // the mask the node starts from.
    class DagBranch : public EngineCompositingBase::DagBranch
    {
    public:
        DagBranch(EngineSelectionNode& node, uint32_t channel);
        // Holds no node of its own.
        void update(EngineChannelChange&) override { }

        EngineDagBridge baseBridge;
    };

    EngineSelectionNode(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    // The start constant, then the child nodes in list order, then the action stack, then the branches.
    ~EngineSelectionNode() override;

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;
    // Always 1: the actions and the child nodes work in the single mask channel.
    int32_t channelMode(const EngineCompositingBase* child) const override;

    // Base <- the parent's channel-0 output, or the start constant of a root node (made on first use).
    void wireBase(DagBranch& branch);
    // The action stack's channel-0 input <- base, output <- its output; output <- base without actions.
    void wireActions(DagBranch& branch);
    // On a root node whose constant exists: the new value, and the constant invalidated.
    void onMaskInitialChanged();

    const PaintData::DataSelectionNode& copy() const;
    EngineStackActions* selectionActions() const { return selectionActions_.get(); }
    const EngineChildList<EngineSelectionNode>& childSelections() const { return childSelections_; }
    EngineSelectionNode* parentSelection() const { return parentSelection_; }
    EngineDagNodeUniform* initialSource() const { return initialSource_.get(); }
    DagBranch* selectionBranch(uint32_t channel) const;

private:
    friend class Members;
    void updateInitialValue();

    EngineChildSlot<EngineStackActions> selectionActions_;
    EngineChildList<EngineSelectionNode> childSelections_;
    EngineSelectionNode* parentSelection_ = nullptr;
    std::unique_ptr<EngineDagNodeUniform> initialSource_;
};

class EngineSelectionNode::Members : public EngineObjectBase::MembersBase<EngineSelectionNode, 3>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
