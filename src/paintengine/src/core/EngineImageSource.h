#pragma once

#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineSurfaceRef.h"

namespace Qvx::Image {
class Surface;
}

namespace Qvx::PaintEngine {

class EngineSurface;

// Where a GPU image that the CPU samples comes from (a mesh cache's UV scale map, say): the size wanted, a
// new surface to hold it, the render that fills a surface at that size, and the read-back into a CPU image.
//
// Engine thread, with the engine's context current.
class EngineImageSource
{
public:
    virtual ~EngineImageSource() = default;
    virtual EngineVec2i requestedSize() const = 0;
    virtual EngineSurfaceRef createSurface() = 0;
    // Gives the surface the image at the requested size (a reformat with the texture the render makes).
    virtual void render(EngineSurface& surface) = 0;
    // Reads the pinned surface into `image`; false when it could not.
    virtual bool readBack(EngineSurface& surface, Image::Surface& image) = 0;
};

} // namespace Qvx::PaintEngine
