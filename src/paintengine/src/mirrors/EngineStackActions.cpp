#include "paintengine/src/mirrors/EngineStackActions.h"

namespace Qvx::PaintEngine {

namespace {
const EngineStackActions::Members kMembers;
}

EngineStackActions::Members::Members()
    : MembersBase(PaintData::DataStackActions::staticDescriptor(), nullptr)
{
    // The stack never pushes a change of its own: its items invalidate their nodes, relinking does the rest.
    entry(Items).setter = [](EngineStackActions& s, EngineObjectContext& c) { s.syncItems(c); };
    entry(Items).onChange = [](EngineStackActions& s, const MemberNotification&) { s.onItemsChanged(); };
}

const EngineStackActions::Members& EngineStackActions::Members::instance()
{
    return kMembers;
}

EngineStackActions::EngineStackActions(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineStackBase(owner, copy)
{
}

void EngineStackActions::onUnhandledChange(const EngineChangeSet*) { }

const EngineObjectBase::Members* EngineStackActions::members() const
{
    return &Members::instance();
}

} // namespace Qvx::PaintEngine
