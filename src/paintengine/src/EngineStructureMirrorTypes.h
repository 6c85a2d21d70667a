#pragma once

#include "paintengine/src/EngineFactory.h"

namespace Qvx::PaintEngine {

// The factory rows of the objects that structure a stack: layer groups, action groups, anchors,
// separators and selection nodes.
void registerStructureMirrorTypes(EngineFactory& factory);

} // namespace Qvx::PaintEngine
