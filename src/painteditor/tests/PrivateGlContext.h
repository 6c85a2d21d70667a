#pragma once

// A test's own GL context. The application's contexts share one group, so the process-wide screen quad and
// texture cache keep GL names across them; a test context shares with nobody. What an earlier context left
// names nothing here, so it is dropped when the context is made (deleting unknown names in a fresh context
// touches nothing), and what this context put there is released while it is still current.
#include "oglutils/src/ScreenQuad.h"
#include "shaders/src/TextureCache.h"
#include "testsupport/src/GlTestContext.h"

namespace Qvx::test {

class PrivateGlContext : public GlTestContext
{
public:
    explicit PrivateGlContext(int major = 4, int minor = 3)
        : GlTestContext(major, minor)
    {
        if (isValid())
            releaseShared();
    }
    ~PrivateGlContext()
    {
        if (isValid() && makeCurrent())
            releaseShared();
    }

private:
    static void releaseShared()
    {
        OGLHelpers::releaseScreenQuad();
        OGLHelpers::releaseTextureCache();
    }
};

} // namespace Qvx::test
