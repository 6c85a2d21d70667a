/*
 * Prepares a GPU image for sampling on the CPU. The read-back step first has the surface created
 * and rendered at the requested size, then copies it into a CPU image. Binding turns such an image
 * into the record that samplers read.
 */
#include "paintengine/src/core/EngineImageSampler.h"

#include "image/src/Surface.h"
#include "paintengine/src/core/EngineImageSource.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineSurfaceRef.h"

namespace Qvx::PaintEngine {

void EngineImageSampler::bind(const Image::Surface& image)
{
    valid = false;
    texels = image.data();
    maskX = image.width() - 1;
    maskY = image.height() - 1;
    // The pitch is divided by 4 bytes per texel, so 1024 bytes give a stride of 256.
    rowStride = image.pitch() / 4;
    const float w = float(image.width());
    const float h = float(image.height());
    scale[0] = w;
    scale[1] = h;
    scale[2] = w;
    scale[3] = h;
    cornerOffset[0] = 0.0f;
    cornerOffset[1] = 0.0f;
    cornerOffset[2] = 1.0f;
    cornerOffset[3] = 1.0f;
    for (float& o : offset)
        o = 0.5f;
    reserved = 0;
    ones[0] = ones[1] = 1;
    valid = texels != nullptr;
}

void ensureSurface(EngineSurfaceRef& surface, EngineImageSource& source)
{
    if (!surface)
        surface = source.createSurface();
    if (!surface)
        return;
    const EngineVec2i size = surface->size();
    // Zero is tested separately because an empty surface would otherwise match a requested size of
    // zero.
    if (size.x == 0 || size.y == 0 || size != source.requestedSize())
        source.render(*surface);
}

Image::Surface& ensureReadback(EngineSurfaceRef& surface, Image::Surface& image, EngineImageSource& source)
{
    const EngineVec2i wanted = source.requestedSize();
    if (image.hasData() && image.width() == wanted.x && image.height() == wanted.y)
        return image;
    ensureSurface(surface, source);
    if (!surface)
        return image;
    const EngineSurfacePin pin(surface.get());
    // A failed read empties the image, so the caller never gets old pixels as the wanted ones.
    if (!source.readBack(*surface, image))
        image.reset();
    return image;
}

} // namespace Qvx::PaintEngine
