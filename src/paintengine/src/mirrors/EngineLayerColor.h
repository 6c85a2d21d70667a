#pragma once

// The mirror of a paint layer: an action stack blended over the layers below under the layer's mask. Everything
// comes from the two layer bases; the class is the factory's row for the document's paint layer. Engine thread
// only.

#include "paintengine/src/mirrors/EngineLayerPaintBase.h"

namespace Qvx::PaintEngine {

class EngineLayerColor : public EngineLayerPaintBase
{
public:
    EngineLayerColor(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
};

} // namespace Qvx::PaintEngine
