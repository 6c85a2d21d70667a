#pragma once

// The bridge between the post-effect tree and our post-effects engine: it makes the engine's context on the
// first render (and initialises it again when the image size changes), pushes every parameter and the camera's
// focus every frame, and registers the textures it reads and the framebuffer it writes only when their GL names
// change. Owned by the manager; everything runs on the thread that paints the 3D view, with its context current.

#include "data/src/Object.h"

#include <memory>

namespace Qvx {

class DataContext;

namespace OglUtils {
class OglContextData;
struct OglTexture;
} // namespace OglUtils

class YebisPostEffects
{
public:
    // The manager's data context (its root is the tree) and its camera handle; neither is owned.
    YebisPostEffects(DataContext* data, const Object* camera);
    ~YebisPostEffects();
    YebisPostEffects(const YebisPostEffects&) = delete;
    YebisPostEffects& operator=(const YebisPostEffects&) = delete;

    // Draws the effects of `source` (and `depth`) into `target` through `gl`'s framebuffer. False, with nothing
    // written, while the engine is not ready (its context could not be made or initialised); the next frame
    // tries again. With `alphaOutput` the target's alpha channel then receives the engine's alpha output, its colour
    // channels kept.
    bool render(const OglUtils::OglTexture& target, const OglUtils::OglTexture& depth,
        const OglUtils::OglTexture& source, float nearPlane, float farPlane, float fovY, OglUtils::OglContextData& gl,
        bool alphaOutput);

    // The effective depth-of-field object's switch; false, logged, when the tree cannot be read.
    bool isDepthOfFieldEnabled() const;

    // Releases the engine's context; with the GL context that rendered current.
    void releaseContext();
    bool hasContext() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
