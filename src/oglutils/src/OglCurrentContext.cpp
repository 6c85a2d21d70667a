// Kept apart: GLX pulls in the X11 headers, whose macros (None, Bool, Status) must not reach GL code.
#include "oglutils/src/OglCapabilities.h"

#include <GL/glx.h>

namespace Qvx::OglUtils {

bool hasCurrentContext()
{
    return glXGetCurrentContext() != nullptr;
}

const void* currentContextKey()
{
    return glXGetCurrentContext();
}

} // namespace Qvx::OglUtils
