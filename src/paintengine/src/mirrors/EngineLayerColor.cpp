/*
 * Adds just a forwarding constructor; content, mask and blending behaviour are inherited.
 */
#include "paintengine/src/mirrors/EngineLayerColor.h"

namespace Qvx::PaintEngine {

EngineLayerColor::EngineLayerColor(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineLayerPaintBase(owner, copy)
{
}

} // namespace Qvx::PaintEngine
