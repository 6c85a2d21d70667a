#pragma once

// The last stage of every GPU bake: fills the texels no triangle covered, first by dilation over a given width
// (tile by tile, each tile widened by that width so that no seam shows at tile borders), then optionally by
// diffusion, a pull-push fill over an image pyramid whose coarsest level (at most 1024 x 1024) is filled on the
// GPU. Works on RGBA 32-bit float maps whose alpha is the coverage and whose colour has it applied. Created
// (building its programs) and released around one `pad` on the bake's thread, its GL context current.

#include "baking/src/BakeUtilities.h"

#include <memory>

class QOpenGLFramebufferObjectFormat;

namespace Qvx::Baking {

class MapPadding
{
public:
    MapPadding();
    ~MapPadding();
    MapPadding(const MapPadding&) = delete;
    MapPadding& operator=(const MapPadding&) = delete;

    // May point `image` at a new surface. A dilation width of 0 and no diffusion leave it as it is.
    void pad(
        SurfacePtr& image, int tileSize, int dilationWidth, bool diffuse, const QOpenGLFramebufferObjectFormat& format);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

class AbstractBakingContext;

// The end of a GPU bake: pads the drawn map and turns it (as a view) so that its first row is the largest v. A
// cancelled bake's map is left as drawn.
void finishBakeOutput(AbstractBakingContext& context, SurfacePtr& output, unsigned int dilationWidth, bool diffuse,
    const QOpenGLFramebufferObjectFormat& format);

// Pads with tiles of 1024 and the bake framebuffer format.
void padMap(int dilationWidth, bool diffuse, SurfacePtr& image);
inline void dilateAndDiffuse(int dilationWidth, bool diffuse, SurfacePtr& image)
{
    padMap(dilationWidth, diffuse, image);
}

} // namespace Qvx::Baking
