#pragma once

// Uploads a CPU image and converts it into the engine's working form. Engine thread, engine context current.

#include "image/src/Surface.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/tiles/EngineTileConversion.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineSurfacePool;

// The upload and conversion parameters surfaceFromImage uses: an input alpha of 0 takes `defaultInputAlpha`, an
// "auto" input colour space follows the channel kind (advectionMode) and whether the image holds floats; then
// normalised.
ConversionParams imageConversionParams(
    const ConversionParams& params, Image::PixelFormat format, int32_t defaultInputAlpha);
// The texture upload options: rows bottom-up (1), sRGB storage of 8-bit four-component images (4) when the
// sRGB texture does the whole conversion, mipmaps (2) with surfaceOption 1.
uint32_t imageUploadOptions(const ConversionParams& normalised);

// The converted engine surface from the pool; none when the image cannot be uploaded.
EngineSurfaceRef surfaceFromImage(EngineSurfacePool& pool, const Image::Surface& image,
    const EngineConversionBlock& block, int32_t defaultInputAlpha);

} // namespace Qvx::PaintEngine
