/*
 * Passes construction on to the shared paint mirror; projection is switched on by overrides.
 */
#include "paintengine/src/actions/EngineActionPaintProj.h"

namespace Qvx::PaintEngine {

EngineActionPaintProj::EngineActionPaintProj(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionPaintBase(owner, copy)
{
}

} // namespace Qvx::PaintEngine
