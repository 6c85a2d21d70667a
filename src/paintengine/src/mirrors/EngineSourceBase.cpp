/*
 * Handles changes to the fields common to sources: the member table sends both fields down the
 * full-change path, and pushChange passes a change to the base class before dropping the renderers
 * built from the old values.
 */
#include "paintengine/src/mirrors/EngineSourceBase.h"

namespace Qvx::PaintEngine {

namespace {
const EngineSourceBase::Members kMembers;
}

EngineSourceBase::Members::Members()
    : MembersBase(PaintData::DataSourceBase::staticDescriptor(), nullptr)
{
    entry(ChannelTypes).onChange = [](EngineSourceBase& s, const MemberNotification& n) { CommitPushDirty(s, n); };
    // Copies the handler assigned just above, so the ChannelTypes line has to stay first.
    entry(Opacity).onChange = entry(ChannelTypes).onChange;
}

const EngineSourceBase::Members& EngineSourceBase::Members::instance()
{
    return kMembers;
}

EngineSourceBase::EngineSourceBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
{
}

void EngineSourceBase::onUnhandledChange(const EngineChangeSet*) { }

void EngineSourceBase::pushChange(const MemberChange& change)
{
    EngineObjectBase::pushChange(change);
    clearRenderers();
}

const EngineObjectBase::Members* EngineSourceBase::members() const
{
    return &Members::instance();
}

const PaintData::DataSourceBase& EngineSourceBase::copy() const
{
    return *static_cast<const PaintData::DataSourceBase*>(snapshot());
}

uint32_t EngineSourceBase::channelTypes() const
{
    return copy().channelTypes;
}

} // namespace Qvx::PaintEngine
