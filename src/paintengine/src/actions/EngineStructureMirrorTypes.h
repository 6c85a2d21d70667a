#pragma once

#include "paintengine/src/core/EngineFactory.h"

namespace Qvx::PaintEngine {

// The factory rows of the objects that structure a stack: layer groups, instance layers, action groups, anchors,
// separators, selection nodes, and the reference sources that read what an anchor exposes.
void registerStructureMirrorTypes(EngineFactory& factory);

} // namespace Qvx::PaintEngine
