#pragma once

namespace Qvx::PaintEngine {

class EngineFactory;

// The factory rows of the geometry fill and its hits: clicks and dragged rectangles (the abstract hit base has
// none).
void registerDecalMirrorTypes(EngineFactory& factory);

} // namespace Qvx::PaintEngine
