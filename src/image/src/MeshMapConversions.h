#pragma once

#include "image/src/Surface.h"

// Whole-image conversions that prepare painted channels and mesh maps for the path tracer's samplers. They
// allocate their results, keep no state and may run on any thread; the caller owns inputs and results.
namespace Qvx {

// Merges up to three normal sources into one encoded RGBA32F normal map: the base (an encoded normal map in
// any format), a raw normal map made by heightToNormalMap, and the detail (an encoded, premultiplied normal
// map); each may be empty. Kind 1 ignores the base, kind 26 stacks all three; without a detail the kind plays
// no part, and a lone base comes back converted. The flips turn the base's green channel and the result's.
// Inputs holding pixels must share one size: otherwise the result is empty and the call logs why. A detail
// with another kind gives a result cleared to zero. Uses the vectorised pixel operations when
// Image::vectorFeatures() has SSE4.1.
Image::Surface combineNormalMaps(const Image::Surface& base, const Image::Surface& heightNormal,
    const Image::Surface& detail, int kind, bool flipBase, bool flipOutput);

// The raw normals (x, y, z, 1) of a height map by a Sobel gradient with wrap-around edges, so that tiling
// textures stay seamless; RGBA32F, empty for an empty input.
Image::Surface heightToNormalMap(const Image::Surface& height, float strength);

// A premultiplied image composited over an opaque colour (components in [0, 1]): RGBA8 for RGBA8 and 8-bit
// grey with alpha, RGBA16 for the 16-bit ones, RGBA32F for the other formats with alpha; empty for an empty
// image or one without alpha.
Image::Surface flattenOverColor(const Image::Surface& image, const float (&color)[3]);

} // namespace Qvx
