/*
 * Turns a change of a channel's type or format into work for the material stack that owns it. The
 * member table routes both to channelChanged, which reads the channel type from the copy and
 * notifies the parent; a user name change has no callback here.
 */
#include "paintengine/src/mirrors/EngineChannel.h"

#include "paintdata/src/DataDocument.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"

namespace Qvx::PaintEngine {

namespace {
const EngineChannel::Members kMembers;
}

EngineChannel::Members::Members()
    : MembersBase(PaintData::DataChannel::staticDescriptor(), nullptr)
{
    entry(Type).onChange = [](EngineChannel& c, const MemberNotification& n) { c.channelChanged(n); };
    entry(Format).onChange = [](EngineChannel& c, const MemberNotification& n) { c.channelChanged(n); };
}

const EngineChannel::Members& EngineChannel::Members::instance()
{
    return kMembers;
}

EngineChannel::EngineChannel(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
{
}

void EngineChannel::onUnhandledChange(const EngineChangeSet*) { }

const EngineObjectBase::Members* EngineChannel::members() const
{
    return &Members::instance();
}

const PaintData::DataChannel& EngineChannel::copy() const
{
    return *static_cast<const PaintData::DataChannel*>(snapshot());
}

void EngineChannel::channelChanged(const MemberNotification& notification)
{
    // Under a parent of another kind the change is dropped.
    auto* stack = dynamic_cast<EngineMaterialStack*>(parent());
    if (!stack)
        return;
    const int32_t type = int32_t(copy().type);
    // Type 0 becomes -1, a mask with every bit set, so all channels are redone; type 0x10 passes
    // 16 and touches that channel alone.
    stack->pushDown(MemberChange(0, type == 0 ? -1 : type, this));
    stack->channelsChanged(*notification.context);
}

} // namespace Qvx::PaintEngine
