#pragma once

// The common base of the filter actions of an action stack (levels, colour selection, compare, procedural
// filter). It adds nothing to the action base: it names the family, so that the stack and the tools can tell
// filters from painting actions, and the filter template builds its branches on it. Engine thread only.

#include "paintengine/src/mirrors/EngineActionBase.h"

namespace Qvx::PaintEngine {

class EngineActionFilterBase : public EngineActionBase
{
public:
    EngineActionFilterBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    // Runs the action base's teardown (selection entry, then branches).
    ~EngineActionFilterBase() override;
};

} // namespace Qvx::PaintEngine
