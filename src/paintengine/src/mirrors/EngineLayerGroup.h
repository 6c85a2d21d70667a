#pragma once

// A folder of layers inside a layer stack. Its content is a whole sub-stack of layers composited by its own
// layer stack; per channel it blends that content over the background like a paint layer, with its own mode,
// opacity and mask, so it acts on the layers below as one layer. In Passthru the sub-stack's layers are
// composited directly on the background; in any other mode the sub-stack starts from nothing. The layers
// inside are one level deeper. The folder's open or closed state in the user interface changes nothing here.
// Engine thread only.

#include "paintengine/src/mirrors/EngineLayerBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineStackLayers;

class EngineLayerGroup : public EngineLayerBase
{
public:
    enum MemberIndices : uint32_t
    {
        SubStack = 0,
        GUICollapsedState = 1,
    };
    class Members;
    using DagBranch = EngineLayerBase::DagBranch;

    EngineLayerGroup(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The sub-stack with every nested mirror first, then the mask parts and the branches.
    ~EngineLayerGroup() override;

    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;

    // Content bridge <- the sub-stack's output of the channel, its input <- the actions input; nothing
    // without a sub-stack.
    void wireContent(DagBranch& branch);

    const PaintData::DataLayerGroup& copy() const;
    EngineStackLayers* subStack() const { return subStack_.get(); }

private:
    friend class Members;
    EngineChildSlot<EngineStackLayers> subStack_;
};

class EngineLayerGroup::Members : public EngineObjectBase::MembersBase<EngineLayerGroup, 2>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
