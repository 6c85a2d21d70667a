#pragma once

#include "oglutils/src/OpenGlManager.h"

#include <functional>

namespace Qvx {

// Runs the task in the application's GL context when there is a manager; otherwise in the caller's own
// (tests and tools make theirs current).
inline void inGlContext(const std::function<void()>& task)
{
    if (OpenGlManager::manager())
        OpenGlManager::runInContext(task);
    else
        task();
}

} // namespace Qvx
