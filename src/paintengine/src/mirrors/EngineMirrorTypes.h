#pragma once

namespace Qvx::PaintEngine {

class EngineFactory;

// The factory rows of the document-structure mirrors: document root, texture sets, material stacks, channels
// and layer stacks.
void registerMirrorTypes(EngineFactory& factory);

} // namespace Qvx::PaintEngine
