#pragma once

// An action that holds its own stack of actions (`subStack`) and sits, as one item, in a layer's action
// stack, a mask, a selection or another group. Per channel it runs its sub-stack and blends the result over
// the group's input with its own blend mode and opacity, masked by its selection.
//
// Branch of channel c: input -> blend input 0 (and, in Passthru, the sub-stack's input); the sub-stack's
// output -> content -> blend input 1; the selection's mask -> blend input 2. The result reads the blend, or
// the content directly in Passthru at opacity exactly 1.0 (then neither the blend nor the selection applies).
// Unlike a layer, channel 0 takes the first blending entry whatever its channels. Engine thread only.

#include "paintdata/src/DataActions.h"
#include "paintengine/src/mirrors/EngineActionBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineStackActions;

class EngineActionGroup : public EngineActionBase
{
public:
    enum MemberIndices : uint32_t
    {
        SubStack = 0,
        PerChannelBlending = 1,
    };
    class Members;

    class DagBranch : public EngineActionBase::DagBranch
    {
    public:
        DagBranch(EngineActionGroup& group, uint32_t channel);
        // The blend node holds the branch's only cache.
        void update(EngineChannelChange& change) override { blendNode.invalidateChannels(change); }

        EngineDagNodeBlend blendNode;
        EngineDagBridge actionsInputBridge;
        EngineDagBridge contentBridge;
    };

    EngineActionGroup(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    // The sub-stack and its actions first, then the selection entry and the branches.
    ~EngineActionGroup() override;

    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;
    // Redoes every branch's Passthru wiring from the blend its node holds, then hands the change on.
    void applyChanges(EngineUpdateContext& context) override;
    using EngineActionBase::applyChanges;

    // The first blending entry sharing a bit with c; for c = 0 the first entry whatever its channels; else
    // (Disable, 1.0).
    EngineBlending blendingFor(uint32_t channel) const;
    // Sub-stack input <- input only in Passthru; result <- content in Passthru at opacity 1.0, else the blend.
    static void wirePassthru(DagBranch& branch);
    // Content <- the sub-stack's output of the channel, whose input reads the actions input; nothing without a
    // sub-stack.
    void wireContent(DagBranch& branch);
    // Looks the blend up again; when it differs from the node's, stores it, rewires and invalidates the node.
    void refreshBlend(DagBranch& branch);
    template <typename F> void forEachBranch(F&& f)
    {
        for (const auto& entry : branches())
            f(static_cast<DagBranch&>(*entry.second));
    }

    const PaintData::DataActionGroup& copy() const;
    EngineStackActions* subStack() const { return subStack_.get(); }
    DagBranch* groupBranch(uint32_t channel) const;

private:
    friend class Members;
    EngineChildSlot<EngineStackActions> subStack_;
};

class EngineActionGroup::Members : public EngineObjectBase::MembersBase<EngineActionGroup, 2>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
