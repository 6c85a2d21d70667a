#pragma once

namespace Qvx::PaintEngine {

class EngineFactory;

// The factory rows of what a brush stroke passes through: action stacks, the paint layer, strokes, brushes,
// the uniform sources and the paint actions.
void registerStrokeMirrorTypes(EngineFactory& factory);

} // namespace Qvx::PaintEngine
