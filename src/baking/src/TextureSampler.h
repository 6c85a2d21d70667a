#pragma once

// The sampler a detail bake reads its input texture through: bilinear when "FilteringMode" is 1, nearest
// otherwise. Formats that have no bilinear sampler (three-channel ones such as JPEG or RGB PNG images,
// two-channel ones, half floats) are first converted to four channels of their depth: 8-bit to RGBA8, 16-bit
// to RGBA16, half and float to RGBA32F; the converted surface replaces the texture, which must then outlive the
// sampler as before. Runs on the bake's thread.

#include "baking/src/BakeUtilities.h"
#include "image/src/IGenericSampler.h"

#include <cstdint>
#include <memory>

namespace Qvx::Baking {

// Null only when no sampler can be had even after the conversion (an empty or unknown texture).
std::shared_ptr<Surfaces::IGenericSampler> createTextureSampler(SurfacePtr& texture, std::int32_t filteringMode);

} // namespace Qvx::Baking
