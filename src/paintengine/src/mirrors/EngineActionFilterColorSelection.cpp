/*
 * Ties the filter's document fields to their effects through a static table. Each field pushes a
 * change that redoes the filter, and the source bitmap has in addition a setter that keeps its
 * child mirror in step with the document.
 */
#include "paintengine/src/mirrors/EngineActionFilterColorSelection.h"

namespace Qvx::PaintEngine {

namespace {
const EngineActionFilterColorSelection::Members kMembers;
}

EngineActionFilterColorSelection::Members::Members()
    : MembersBase(PaintData::DataActionFilterColorSelection::staticDescriptor(), &EngineActionBase::Members::instance())
{
    const auto pushDirty
        = [](EngineActionFilterColorSelection& a, const MemberNotification& n) { CommitPushDirty(a, n); };
    // The range includes SourceBitmap, so that entry ends up with both this handler and the setter
    // below. It relies on the indices being consecutive.
    for (uint32_t i = OutputColor; i <= Hardness; ++i)
        entry(i).onChange = pushDirty;
    entry(SourceBitmap).setter = [](EngineActionFilterColorSelection& a, EngineObjectContext& c) {
        syncChildObject(a.sourceBitmapMirror_, a.copy().sourceBitmap, c, &a);
    };
}

const EngineActionFilterColorSelection::Members& EngineActionFilterColorSelection::Members::instance()
{
    return kMembers;
}

EngineActionFilterColorSelection::EngineActionFilterColorSelection(
    EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionFilter(owner, copy)
{
}

EngineActionFilterColorSelection::~EngineActionFilterColorSelection()
{
    sourceBitmapMirror_.reset();
}

const EngineObjectBase::Members* EngineActionFilterColorSelection::members() const
{
    return &Members::instance();
}

const PaintData::DataActionFilterColorSelection& EngineActionFilterColorSelection::copy() const
{
    // The cast is unchecked: this object may only be built on a snapshot of exactly this document
    // class or one derived from it.
    return *static_cast<const PaintData::DataActionFilterColorSelection*>(snapshot());
}

} // namespace Qvx::PaintEngine
