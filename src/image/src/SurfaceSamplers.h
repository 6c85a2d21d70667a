#pragma once

#include "image/src/IGenericSampler.h"

#include <memory>

namespace Qvx::Image {
class Surface;
}

namespace Qvx::Surfaces {

// A nearest sampler over the surface's pixels with row 0 at the bottom (the last stored row), as the paint
// viewer's picking reads mesh maps; null for a pixel format outside 1 to 18 or a surface without pixels. The
// sampler must not outlive the pixels. Throws std::bad_alloc when memory is exhausted.
std::unique_ptr<IGenericSampler> createSampler(const Image::Surface& surface);

// The same with row 0 at the top (Surface::row(0), whatever the sign of the pitch), as the environment's light
// rays read panoramas.
std::unique_ptr<IGenericSampler> createNearestSampler(const Image::Surface& surface);

} // namespace Qvx::Surfaces
