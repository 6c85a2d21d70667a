/*
 * Answers a change by pushing one MemberChange that names this object, without looking at the
 * change set.
 */
#include "paintengine/src/core/EngineObjectHollow.h"

namespace Qvx::PaintEngine {

EngineObjectHollow::EngineObjectHollow(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineObjectBase(parent, snapshot)
{
}

void EngineObjectHollow::onUnhandledChange(const EngineChangeSet*)
{
    pushChange(MemberChange(0, -1, this));
}

} // namespace Qvx::PaintEngine
