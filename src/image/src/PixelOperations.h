#pragma once

#include "image/src/Surface.h"

namespace Qvx::Image {

// Writes one colour to every pixel: 8- and 16-bit formats clamp to [0, 1] and round, half floats round without
// clamping, floats are stored as given. Components beyond the format's channels are ignored.
void fill(Surface& surface, float red, float green, float blue, float alpha);

// Copies channel `channel` (0 red or luminance, 1 green, 2 blue, 3 alpha; beyond the last channel means the
// last one) into a single-channel destination of the same component type. An empty destination is allocated
// (alpha format None, the source's colour space). False when nothing was written.
bool extractChannel(const Surface& source, Surface& destination, int channel);

// The sRGB transfer function on the colour channels; formats with alpha are treated as premultiplied.
// An empty destination is allocated with the source's descriptor and the new colour space.
bool linearToSrgb(const Surface& source, Surface& destination);
bool srgbToLinear(const Surface& source, Surface& destination);

// Multiplies the colour channels by alpha, for formats with alpha; others are left unwritten (false).
// An empty destination is allocated with the source's descriptor unchanged.
bool premultiplyAlpha(const Surface& source, Surface& destination);

// The sRGB transfer function in binary32 arithmetic.
float srgbEncode(float linear);
float srgbDecode(float encoded);

// Name used by the image helpers of the previews.
inline void fillSurface(Surface& surface, float red, float green, float blue, float alpha)
{
    fill(surface, red, green, blue, alpha);
}

} // namespace Qvx::Image
