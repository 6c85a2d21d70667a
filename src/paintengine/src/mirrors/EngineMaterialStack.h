#pragma once

// The mirror of one material stack of a texture set: its channels (keyed, iterated in key order), its layer
// stack and its selection nodes. It is the hub through which texture-set-wide invalidation reaches the layer
// tree; nothing pushed from below goes further up than this mirror.
//
// Engine thread only; nothing here locks.

#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"

#include <cstdint>

namespace Qvx::PaintData {
class DataMaterialStack;
}

namespace Qvx::PaintEngine {

class EngineChannel;
class EngineMaterial;
class EngineStackLayers;

class EngineMaterialStack : public EngineObjectBase, public EngineChannelSetOwner
{
public:
    enum MemberIndices : uint32_t
    {
        Label = 0,
        Channels = 1,
        Stack = 2,
        Selections = 3,
    };
    class Members;

    EngineMaterialStack(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // Selection nodes in list order, then the layer stack, then the channels in key order, then the base.
    ~EngineMaterialStack() override;

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    // Nothing pushed from below goes further.
    void pushChange(const MemberChange& change) override;
    const EngineObjectBase::Members* members() const override;

    // The record into the layer stack's subtree, then into every selection node's, in list order.
    void pushDown(const MemberChange& change);
    // ChannelsChanged to this mirror and every object below it, each before its children.
    void channelsChanged(EngineObjectContext& context);
    // OR of the channels' type bits; 0 without channels.
    uint32_t channelTypes() const override;

    const PaintData::DataMaterialStack& copy() const;
    EngineMaterial* material() const { return material_; }
    EngineStackLayers* layerStack() const { return layerStack_.get(); }
    const EngineChildMap<EngineChannel>& channelMirrors() const { return channelMirrors_; }
    const EngineChildList<EngineObjectBase>& selectionMirrors() const { return selectionMirrors_; }

    // Member callbacks.
    void syncChannels(EngineObjectContext& context);
    void syncLayerStack(EngineObjectContext& context);
    void syncSelections(EngineObjectContext& context);

private:
    EngineChildMap<EngineChannel> channelMirrors_;
    EngineChildSlot<EngineStackLayers> layerStack_;
    EngineChildList<EngineObjectBase> selectionMirrors_;
    EngineMaterial* material_ = nullptr;
};

class EngineMaterialStack::Members : public EngineObjectBase::MembersBase<EngineMaterialStack, 4>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
