#pragma once

// The engine mirror shared by every action of a layer's action stack. It follows the four fields every
// document action carries: whether it is enabled, the channels it acts on, the selection node that limits
// it and its tags. Per material channel it owns a branch that hands upward either the action's result or,
// when the action is disabled or does not act on the channel, its unchanged input; and it routes the output
// of its selection node's channel 0 into every branch's mask bridge, following the selection's uid through
// the registry so that a selection node registering later is picked up. Engine thread only.

#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagBridge.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/core/EngineObjectLink.h"

#include <cstdint>

namespace Qvx::PaintData {
class DataActionBase;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineMaterial;

// The registry subscription that follows one key; its callable runs when an object registers under it.
using EngineRegistryListener = EngineObjectLink;

class EngineActionBase : public EngineCompositingBase
{
public:
    // The positions of the document action's fields in its class's reflection table.
    enum MemberIndices : uint32_t
    {
        Enabled = 0,
        ChannelTypes = 1,
        Selection = 2,
        Tags = 3,
    };
    class Members;
    class DagBranch;

    EngineActionBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    // Leaves the selection's registry entry first, then the branches go with the compositing base.
    ~EngineActionBase() override;

    // No member of an action's document class goes unclaimed here; derived actions handle their own.
    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;

    // Every branch re-points its output: result or input, by the pass-through rule (channel order).
    void updatePassthrough();
    // Every branch reconnects its mask to the selection's pin (channel order).
    void onSelectionChanged();
    // Follows the document's "selection" uid (mixed with this object's instancing key) in the registry; 0
    // follows nothing. The callable is not called here.
    void listenSelection(EngineObjectContext& context);
    // The output pin of the selection node's branch for channel 0 (made on demand), or null while no
    // selection node is registered under the followed key.
    EngineDagPinBase* selectionPin();
    // Whether the object registered under the bare document uid is an action in another texture set than
    // this one: how a copy mirrored through an instance layer knows it paints into a foreign material.
    bool isInstanceInOtherMaterial(EngineObjectContext& context) const;

    // The document action this object mirrors; null when the snapshot is of another class.
    const PaintData::DataActionBase* action() const;
    const EngineRegistryListener& selectionListener() const { return selectionListener_; }
    // The texture set owning the material stack this action composites into, null outside one.
    EngineMaterial* owningMaterial() const;

private:
    EngineRegistryListener selectionListener_;
};

// One material channel of an action. Besides the input and output bridges of every compositing branch it
// has a mask bridge, which reads the selection, and a result bridge, which the derived action connects to
// its last render node.
class EngineActionBase::DagBranch : public EngineCompositingBase::DagBranch
{
public:
    // Entered in the action's branches, then wired: output by the pass-through rule, mask to the selection,
    // and the parent compositing object is asked for a branch of the same channel.
    DagBranch(EngineActionBase& owner, uint32_t channel);
    // The result bridge goes first, then the mask bridge, then the base branch.
    ~DagBranch() override;

    // The action result leaves the branch when the action is enabled and (the channel is 0 or its bits
    // meet "channelTypes"); otherwise the output is exactly the input.
    void updatePassthrough();
    void connectSelection();
    // What a change of the action invalidates in this channel: the derived branch's update.
    void applyChange(EngineChannelChange& change) { update(change); }
    bool passesThrough() const { return outputBridge.pin() == &inputBridge; }

    EngineActionBase& action;
    EngineDagBridge maskBridge;
    EngineDagBridge resultBridge;
};

class EngineActionBase::Members : public EngineObjectBase::MembersBase<EngineActionBase, 4>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
