#pragma once

// The CPU samplers the detail bakers read images through at ray hits: nearest or bilinear, both axes repeating
// over power-of-two sizes (through masks, so other sizes skip texels), row 0 at the bottom. One class per pixel
// format behind one virtual call. A sampler neither owns nor locks its surface: the caller keeps the surface
// alive and unchanged for the sampler's lifetime. Every thread of a bake may read through one sampler at once.

#include "image/src/IGenericSampler.h"
#include "image/src/Surface.h"

#include <cstdint>
#include <memory>

namespace Qvx::Baking {

// Null for a format without a bilinear member: only the four-channel 8-bit, 16-bit and 32-bit float formats and
// the four one-channel formats have one. Throws std::bad_alloc when memory is exhausted.
std::shared_ptr<Surfaces::IGenericSampler> createBilinearSampler(const Surfaces::Surface& surface);
// Null only for PF_UNKNOWN (or a format past the last).
std::shared_ptr<Surfaces::IGenericSampler> createNearestSampler(const Surfaces::Surface& surface);

// The nearer power of two (ties up): 3 -> 4, 5 -> 4, 6 -> 8, 700 -> 512, 768 -> 1024; 0 stays 0.
std::uint32_t nearestPowerOfTwo(std::uint32_t value);

} // namespace Qvx::Baking
