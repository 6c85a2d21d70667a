#pragma once

// The layer kinds whose content is an action stack (the paint layer): the stack's branch of channel c reads the
// layer's actions input (the background in Passthru, else nothing) and feeds the layer's content bridge.
// Engine thread only.

#include "paintengine/src/mirrors/EngineLayerBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineLayerPaintBase : public EngineLayerBase
{
public:
    enum MemberIndices : uint32_t
    {
        Actions = 0,
    };
    class Members;
    using DagBranch = EngineLayerBase::DagBranch;

    EngineLayerPaintBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The content stack first, then the mask parts and the branches.
    ~EngineLayerPaintBase() override;

    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;

    // Content bridge <- the content stack's output of the channel, its input <- the actions input.
    void wireContent(DagBranch& branch);
    // The `actions` change: every branch rewired to the current stack, nothing invalidated.
    void onActionsChanged();
    // Name other parts of the engine use for the same step.
    void connectActions(DagBranch& branch) { wireContent(branch); }

    const PaintData::DataLayerPaintBase& copy() const;
    EngineStackActions* contentStack() const { return contentStack_.get(); }

private:
    friend class Members;
    EngineChildSlot<EngineStackActions> contentStack_;
};

class EngineLayerPaintBase::Members : public EngineObjectBase::MembersBase<EngineLayerPaintBase, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
