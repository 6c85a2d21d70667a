/*
 * Passes construction on to the shared paint mirror and adds nothing itself.
 */
#include "paintengine/src/actions/EngineActionPaint.h"

namespace Qvx::PaintEngine {

EngineActionPaint::EngineActionPaint(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionPaintBase(owner, copy)
{
}

} // namespace Qvx::PaintEngine
