#pragma once

// The identity of the GL context current on the calling thread, and a hook on its end, for code that keeps
// per-context GL objects. Kept apart from GL-calling files: Qt's context header and glew.h exclude each other.

#include <functional>

namespace Qvx::Baking {

// Null when no context is current.
const void* currentGlContext();
// Calls `done` while the context is still current, just before it is destroyed.
void whenGlContextEnds(const void* context, std::function<void()> done);

} // namespace Qvx::Baking
