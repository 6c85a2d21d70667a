/*
 * Turns premultiplied, encoded colours into unit normals, layers them and encodes the result
 * again, one pixel per call. The plain forms use library square roots and trigonometry. The Sse41
 * forms copy their input into all four lanes, run the shared kernels and read lane 0 back, so
 * their results can differ slightly.
 */
#include "image/src/NormalPixel.h"

#include "image/src/NormalPixelKernels.h"

#include <cmath>

namespace Qvx::NormalPixel {

namespace {
Normal normalized(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    return { x / length, y / length, z / length, 0.0f };
}

// One normal in all four lanes, and lane 0 back.
__attribute__((target("sse4.1"))) detail::Lanes broadcast(const Normal& n)
{
    return { _mm_set1_ps(n.x), _mm_set1_ps(n.y), _mm_set1_ps(n.z), _mm_setzero_ps() };
}

__attribute__((target("sse4.1"))) Normal first(const detail::Lanes& l)
{
    return { _mm_cvtss_f32(l.x), _mm_cvtss_f32(l.y), _mm_cvtss_f32(l.z), 0.0f };
}
} // namespace

Normal decode(const Pixel& p, float sign)
{
    // Alpha 0 would make k infinite, and black would otherwise decode to a normal along (-1, -1,
    // -1).
    if (p.a == 0.0f || (p.r == 0.0f && p.g == 0.0f && p.b == 0.0f))
        return {};
    // Undoes premultiplication and encoding together: r = 0.25 at a = 0.5 gives k = 4 and 4 * 0.25
    // - 1 = 0.
    const float k = 2.0f / p.a;
    Normal n = normalized(k * p.r - 1.0f, k * p.g - 1.0f, k * p.b - 1.0f);
    n.y = n.y * sign;
    if (p.a < 1.0f && n.z < 1.0f)
        n = scaleTilt(n, p.a);
    return n;
}

Normal scaleTilt(const Normal& n, float f)
{
    // With n.z = 1, s would be zero and the ratio undefined; the negated tests also return n for
    // NaN.
    if (!(f < 1.0f) || !(n.z < 1.0f))
        return n;
    const float theta = std::acos(n.z);
    const float phi = theta * f;
    const float s = std::sqrt(1.0f - n.z * n.z);
    const float ratio = std::sin(phi) / s;
    return { n.x * ratio, n.y * ratio, std::cos(phi), 0.0f };
}

Normal blend(const Normal& base, const Normal& detail)
{
    const float tx = base.x, ty = base.y, tz = base.z + 1.0f;
    const float ux = -detail.x, uy = -detail.y, uz = detail.z;
    const float dot = tx * ux + ty * uy + tz * uz;
    // Scaling by tz spares a division; a flat base gives twice the detail, which normalises back
    // to it.
    return normalized(tx * dot - ux * tz, ty * dot - uy * tz, tz * dot - uz * tz);
}

Normal blend3(const Normal& base, const Normal& first, const Normal& second)
{
    return blend(blend(base, first), second);
}

Pixel encode(const Normal& n, float sign)
{
    return { n.x / 2.0f + 0.5f, sign * n.y / 2.0f + 0.5f, n.z / 2.0f + 0.5f, 1.0f };
}

namespace Sse41 {

__attribute__((target("sse4.1"))) Normal decode(const Pixel& p, float sign)
{
    const detail::Lanes pixel { _mm_set1_ps(p.r), _mm_set1_ps(p.g), _mm_set1_ps(p.b), _mm_set1_ps(p.a) };
    return first(detail::decode(pixel, _mm_set1_ps(sign)));
}

__attribute__((target("sse4.1"))) Normal scaleTilt(const Normal& n, float f)
{
    if (!(f < 1.0f) || !(n.z < 1.0f))
        return n;
    return first(detail::scaleTilt(broadcast(n), _mm_set1_ps(f)));
}

__attribute__((target("sse4.1"))) Normal blend(const Normal& base, const Normal& second)
{
    return first(detail::blend(broadcast(base), broadcast(second)));
}

__attribute__((target("sse4.1"))) Normal blend3(const Normal& base, const Normal& first_, const Normal& second)
{
    return first(detail::blend(detail::blend(broadcast(base), broadcast(first_)), broadcast(second)));
}

} // namespace Sse41

} // namespace Qvx::NormalPixel
