/*
 * Passes construction straight on to the action base and defines the destructor out of line.
 */
#include "paintengine/src/mirrors/EngineActionFilterBase.h"

namespace Qvx::PaintEngine {

EngineActionFilterBase::EngineActionFilterBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineActionBase(parent, snapshot)
{
}

EngineActionFilterBase::~EngineActionFilterBase() = default;

} // namespace Qvx::PaintEngine
