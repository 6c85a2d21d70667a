#pragma once

// The per-pixel arithmetic on tangent-space normals behind the mesh-map conversions: decoding a normal from a
// premultiplied colour (with a green sign and an opacity-weighted tilt), reoriented normal mapping of a detail
// onto a base, and encoding back into a colour. Each operation has a plain single-precision form and, for
// processors with SSE4.1 (callers check Image::vectorFeatures()), a vectorised form that uses the approximate
// reciprocal and reciprocal square root and a polynomial sine and cosine. Pure functions; any thread.
namespace Qvx::NormalPixel {

// An RGBA32F pixel.
struct Pixel
{
    float r = 0, g = 0, b = 0, a = 0;
};

// A normal; every operation leaves the fourth lane 0.
struct Normal
{
    float x = 0, y = 0, z = 1, w = 0;
};

// The green sign of a flip flag: -1 for true.
inline float greenSign(bool flip)
{
    return flip ? -1.0f : 1.0f;
}

// The unit normal of an encoded, premultiplied pixel; (0, 0, 1) for a transparent or black one. Below full
// opacity the tilt from (0, 0, 1) is scaled by the alpha.
Normal decode(const Pixel& p, float sign);
// The unit normal whose angle to (0, 0, 1) is f times that of n (for f and n.z below 1; else n).
Normal scaleTilt(const Normal& n, float f);
// Reoriented normal mapping of the detail onto the base.
Normal blend(const Normal& base, const Normal& detail);
Normal blend3(const Normal& base, const Normal& first, const Normal& second);
// The opaque, not premultiplied colour of a normal.
Pixel encode(const Normal& n, float sign);

// The vectorised forms; call only when the processor has SSE4.1.
namespace Sse41 {
Normal decode(const Pixel& p, float sign);
Normal scaleTilt(const Normal& n, float f);
Normal blend(const Normal& base, const Normal& detail);
Normal blend3(const Normal& base, const Normal& first, const Normal& second);
} // namespace Sse41

} // namespace Qvx::NormalPixel
