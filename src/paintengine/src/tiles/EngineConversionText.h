#pragma once

#include <string>

// The GLSL bodies of the tile conversion and the channel merge, after their define pieces.
namespace Qvx::PaintEngine::ConversionText {

// The conversion fragment body: fragment prelude, fetches (through the vertex coordinates or per fragment),
// the padding helpers and main.
const std::string& conversionBody();
// The merge fragment body: fragment prelude, the source fetches, main.
const std::string& mergeBody();

} // namespace Qvx::PaintEngine::ConversionText
