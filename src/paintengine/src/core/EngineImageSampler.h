#pragma once

// CPU sampling of an image read back from the GPU: the record the samplers read (power-of-two sides, so
// coordinates wrap by masking), and the two steps that keep such an image at the size wanted.
//
// Engine thread; a bound record reads the image it was bound to, which must outlive it.

#include <cstdint>

namespace Qvx::Image {
class Surface;
}

namespace Qvx::PaintEngine {

class EngineImageSource;
class EngineSurfaceRef;

struct EngineImageSampler
{
    const void* texels = nullptr;
    int32_t maskX = 0; // width - 1
    int32_t maskY = 0; // height - 1
    int64_t rowStride = 0; // in 32-bit units
    float scale[4] = { 0, 0, 0, 0 }; // (width, height, width, height)
    float cornerOffset[4] = { 0, 0, 1, 1 };
    float offset[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
    uint64_t reserved = 0;
    uint32_t ones[2] = { 1, 1 };
    bool valid = false;

    // Fills the record from the image; valid once filled.
    void bind(const Image::Surface& image);
};

// The name the stamp geometry uses for the record.
using SurfaceSamplerBilinear = EngineImageSampler;

// Makes the held surface when there is none, and renders it again when it is empty or not at the size wanted.
void ensureSurface(EngineSurfaceRef& surface, EngineImageSource& source);
// Reads the surface back into `image` when the image is empty or not at the size wanted; the surface is pinned
// during the read and unpinned on every path. Returns the image.
Image::Surface& ensureReadback(EngineSurfaceRef& surface, Image::Surface& image, EngineImageSource& source);

} // namespace Qvx::PaintEngine
