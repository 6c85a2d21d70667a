#pragma once

// The mirror of a paint action: brush strokes that paint its colour sources into a layer or a mask.
// Engine thread only.

#include "paintengine/src/actions/EngineActionPaintBase.h"

namespace Qvx::PaintEngine {

class EngineActionPaint : public EngineActionPaintBase
{
public:
    EngineActionPaint(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
};

} // namespace Qvx::PaintEngine
