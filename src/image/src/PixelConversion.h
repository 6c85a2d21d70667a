#pragma once

#include "image/src/Surface.h"

#include <cstdint>

namespace Qvx::Image {

// Converts the source into the destination's existing storage and format (the destination must hold at least
// the source's width and height). A conversion runs at most four steps: red-blue swap, component type, channel
// count, red-blue swap. Channels named in `dither` are error-diffused where precision drops. False when nothing
// was written: a surface without data, or UNKNOWN (or an invalid format) on either side.
bool convertPixels(const Surface& source, Surface& destination, DitherChannels dither = {});

// The red-blue swap on its own, for 8-bit three- and four-channel formats. An empty destination is allocated
// with the source's descriptor (pitch included) and the partner format (RGB8 <-> BGR8, RGBA8 <-> BGRA8).
bool swapRedBlue(const Surface& source, Surface& destination);

// RGBA8 / RGB8 copies of BGRA8 / BGR8 sources; a non-owning view of any other source.
Surface toRgbOrder(const Surface& source);

// Narrows the processor features that the conversions and resizes may use (the bits of Qvx::cpuFeatures).
// For comparing the vectorised paths with the scalar ones; the default allows everything the processor has.
void setVectorFeatureMask(std::uint32_t mask);
// The features the vectorised paths may use now: Qvx::cpuFeatures() and the mask.
std::uint32_t vectorFeatures();

} // namespace Qvx::Image
