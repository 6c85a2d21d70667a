#pragma once

// The mirror of a projection-paint action: its colour sources are projected from the stroke's view, so a
// channel is colourised only without projection wrapping, and the normal channel blends as projected normals.
// Engine thread only.

#include "paintengine/src/actions/EngineActionPaintBase.h"

namespace Qvx::PaintEngine {

class EngineActionPaintProj : public EngineActionPaintBase
{
public:
    EngineActionPaintProj(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    bool usesProjection() const override { return true; }
    bool alternateNormalStamps() const override { return true; }
};

} // namespace Qvx::PaintEngine
