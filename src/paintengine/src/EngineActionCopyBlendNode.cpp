/*
 * Gives the blend node an empty createTileRenderer, so it queues no renderer.
 */
#include "paintengine/src/EngineActionCopyBlendNode.h"

namespace Qvx::PaintEngine {

void EngineActionCopyBase::DagNodeBlend::createTileRenderer(EngineNodeRenderContext&) { }

} // namespace Qvx::PaintEngine
