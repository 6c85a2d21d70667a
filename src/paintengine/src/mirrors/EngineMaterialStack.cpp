/*
 * Keeps one material stack's child mirrors in line with its data copy and relays invalidation to
 * them. The member table ties channels, layer stack and selections each to a sync method, which
 * matches the children to copy(), and to a reaction to the change. A channel change visits the
 * whole subtree, while a record given to pushDown() reaches only the layer stack and the
 * selections.
 */
#include "paintengine/src/mirrors/EngineMaterialStack.h"

#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/EngineSubtree.h"
#include "paintengine/src/mirrors/EngineChannel.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineStackLayers.h"

namespace Qvx::PaintEngine {

namespace {
// Built during static initialisation, so a static initialiser in another source file must not
// count on instance() being ready.
const EngineMaterialStack::Members kMembers;
}

EngineMaterialStack::Members::Members()
    : MembersBase(PaintData::DataMaterialStack::staticDescriptor(), nullptr)
{
    entry(Channels).setter = [](EngineMaterialStack& s, EngineObjectContext& c) { s.syncChannels(c); };
    // Needs a notification with a context, which is dereferenced unchecked.
    entry(Channels).onChange
        = [](EngineMaterialStack& s, const MemberNotification& n) { s.channelsChanged(*n.context); };
    entry(Stack).setter = [](EngineMaterialStack& s, EngineObjectContext& c) { s.syncLayerStack(c); };
    entry(Stack).onChange = &EngineObjectBase::CommitPushDirty;
    entry(Selections).setter = [](EngineMaterialStack& s, EngineObjectContext& c) { s.syncSelections(c); };
    entry(Selections).onChange = &EngineObjectBase::CommitPushDirty;
}

const EngineMaterialStack::Members& EngineMaterialStack::Members::instance()
{
    return kMembers;
}

EngineMaterialStack::EngineMaterialStack(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
    , material_(nearestOwner<EngineMaterial>(owner))
{
}

EngineMaterialStack::~EngineMaterialStack()
{
    // Selections and layers go first, so the channels still exist while they are torn down.
    selectionMirrors_.clear();
    layerStack_.reset();
    channelMirrors_.clear();
}

void EngineMaterialStack::onUnhandledChange(const EngineChangeSet*) { }

void EngineMaterialStack::pushChange(const MemberChange&) { }

const EngineObjectBase::Members* EngineMaterialStack::members() const
{
    return &Members::instance();
}

const PaintData::DataMaterialStack& EngineMaterialStack::copy() const
{
    return *static_cast<const PaintData::DataMaterialStack*>(snapshot());
}

void EngineMaterialStack::pushDown(const MemberChange& change)
{
    // The layer stack may be absent and is tested; selection entries are not, so that list must
    // hold no null.
    if (layerStack_)
        EngineCompositingBase::pushSubtree(change, *layerStack_);
    for (const auto& selection : selectionMirrors_)
        EngineCompositingBase::pushSubtree(change, *selection);
}

void EngineMaterialStack::channelsChanged(EngineObjectContext& context)
{
    visitSubtree(
        *this, [&](EngineObjectBase& object) { object.onChannelsChanged(context, EngineMaterial::ChannelsChanged); });
}

uint32_t EngineMaterialStack::channelTypes() const
{
    // Type bits 1 and 4 give 5; two channels of one type add nothing further.
    uint32_t types = 0;
    for (const PaintData::DataChannel* channel : copy().channels)
        types |= uint32_t(channel->type);
    return types;
}

void EngineMaterialStack::syncChannels(EngineObjectContext& context)
{
    syncChildMap(channelMirrors_, copy().channels, this, context);
}

void EngineMaterialStack::syncLayerStack(EngineObjectContext& context)
{
    syncChildObject(layerStack_, copy().stack, context, this);
}

void EngineMaterialStack::syncSelections(EngineObjectContext& context)
{
    syncChildList(selectionMirrors_, copy().selections, this, context);
}

} // namespace Qvx::PaintEngine
