/*
 * Connects a levels action to its mirrored levels record: the table entry's setter syncs the child
 * object from the document copy, and its change handler marks the filter dirty. No rendering
 * happens here; the renderer is a template argument of the base class.
 */
#include "paintengine/src/mirrors/EngineActionFilterLevels.h"

namespace Qvx::PaintEngine {

namespace {
const EngineActionFilterLevels::Members kMembers;
}

EngineActionFilterLevels::Members::Members()
    : MembersBase(PaintData::DataActionFilterLevels::staticDescriptor(), &EngineActionBase::Members::instance())
{
    entry(Levels).setter = [](EngineActionFilterLevels& a, EngineObjectContext& c) {
        syncChildObject(a.levelsMirror_, a.copy().levels, c, &a);
    };
    entry(Levels).onChange = [](EngineActionFilterLevels& a, const MemberNotification& n) { CommitPushDirty(a, n); };
}

const EngineActionFilterLevels::Members& EngineActionFilterLevels::Members::instance()
{
    return kMembers;
}

EngineActionFilterLevels::EngineActionFilterLevels(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionFilter(owner, copy)
{
}

EngineActionFilterLevels::~EngineActionFilterLevels()
{
    levelsMirror_.reset();
}

const EngineObjectBase::Members* EngineActionFilterLevels::members() const
{
    return &Members::instance();
}

const PaintData::DataActionFilterLevels& EngineActionFilterLevels::copy() const
{
    // The cast is unchecked, so the snapshot must be a DataActionFilterLevels record.
    return *static_cast<const PaintData::DataActionFilterLevels*>(snapshot());
}

} // namespace Qvx::PaintEngine
