#pragma once

// Whether a surface holds one value everywhere, for telling an image that carries nothing (an all-black channel)
// from one that does. Surfaces up to 512 x 512 are read in one pass on the caller's thread; larger ones in tiles
// of 512 x 512 on Qt's global thread pool, the call waiting for all of them. Each tile stops at its first
// differing sample. The surface is only read.

#include "image/src/Surface.h"

namespace Qvx::Surfaces {

// True when every sample equals `value` as the surface stores it: 8 and 16 bits hold clamp(value, 0, 1) scaled
// and rounded, half floats the half of the unclamped value, floats the value itself (a NaN is never equal).
// Surfaces of three or more channels, or of another depth, are never uniform; one without rows always is. Every
// sample of a row counts, both channels of a two-channel surface included.
bool isUniform(const Surface& surface, float value);

} // namespace Qvx::Surfaces
