/*
 * Connects the layer list of the document to the stack template. The item callbacks bring the
 * mirrors in line with the list and then number and rewire them, and channelMode gives the same
 * answer for every child.
 */
#include "paintengine/src/mirrors/EngineStackLayers.h"

namespace Qvx::PaintEngine {

namespace {
const EngineStackLayers::Members kMembers;
}

EngineStackLayers::Members::Members()
    : MembersBase(PaintData::DataStackLayers::staticDescriptor(), nullptr)
{
    entry(Items).setter = [](EngineStackLayers& s, EngineObjectContext& c) { s.syncItems(c); };
    // Numbers and links whatever the item list holds at that moment, so it has to run after
    // syncItems.
    entry(Items).onChange = [](EngineStackLayers& s, const MemberNotification&) { s.onItemsChanged(); };
}

const EngineStackLayers::Members& EngineStackLayers::Members::instance()
{
    return kMembers;
}

EngineStackLayers::EngineStackLayers(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineStackBase(owner, copy)
{
}

void EngineStackLayers::onUnhandledChange(const EngineChangeSet*) { }

const EngineObjectBase::Members* EngineStackLayers::members() const
{
    return &Members::instance();
}

int32_t EngineStackLayers::channelMode(const EngineCompositingBase*) const
{
    return 2;
}

} // namespace Qvx::PaintEngine
