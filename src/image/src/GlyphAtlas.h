#pragma once

#include "image/src/Surface.h"

#include <array>
#include <unordered_map>

class QFont;

namespace Qvx {

// The fourteen characters of the UV-tile labels ("0123456789K*()") drawn once into a coverage image, with the
// texture-coordinate box of each: (uMin, vMin, uMax, vMax), v running upward from the image's bottom edge.
// Both are empty when the glyphs did not fit.
struct GlyphAtlas
{
    Image::Surface image; // LUM8, rows 64-byte aligned
    std::unordered_map<char, std::array<float, 4>> boxes;
};

// The glyph set, in placing order.
constexpr const char* kGlyphAtlasCharacters = "0123456789K*()";

// The atlas at the smallest square size from 64 to 4096 (doubling) that holds every glyph, drawn at 96 points,
// demi-bold; empty when even 4096 is too small. On the thread that uses the font (the GUI thread for text
// drawing with the application's fonts).
GlyphAtlas buildGlyphAtlas(const QFont& font);
// One attempt at a given size.
GlyphAtlas renderGlyphAtlas(const QFont& font, int width, int height);

} // namespace Qvx
