#pragma once

// The GLSL bodies of the output post-processing: the composite-table decoding and advection-map tests shared
// by the post-processing and slope stages, the post-processing fragment body and the slope fragment body.

#include <string>

namespace Qvx::PaintEngine::PostProcessText {

// Advection classification, per-fragment fetch, composite decoding, the 8-neighbour search, the hexadecimal
// printer, and the main of the post-processing fragment stage (after the header and feature defines).
const std::string& fragmentBody();
// The slope of a height image: matte of the source, composite mixing at edge texels, a Sobel gradient.
const std::string& slopeFragmentBody();

} // namespace Qvx::PaintEngine::PostProcessText
