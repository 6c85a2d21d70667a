#pragma once

#include "oglutils/src/OglTexture.h"

namespace Qvx {

namespace OglUtils {
class OglContextData;
}

// The post-effects logo over the viewport: its texture, made on the first draw and kept, and its draw at its pixel
// size, centred at the bottom of the bound framebuffer. GL thread of the viewers only.
class PostEffectsLogo
{
public:
    PostEffectsLogo() = default;
    // Without release() the texture goes with the viewers' context group.
    ~PostEffectsLogo() = default;
    PostEffectsLogo(const PostEffectsLogo&) = delete;
    PostEffectsLogo& operator=(const PostEffectsLogo&) = delete;

    void draw(OglUtils::OglContextData& gl, float opacity);
    const OglUtils::OglTexture& texture() const { return texture_; }
    // Deletes the texture; with the context that made it current.
    void release();

private:
    OglUtils::OglTexture texture_;
};

} // namespace Qvx
