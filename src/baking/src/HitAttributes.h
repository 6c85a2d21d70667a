#pragma once

// Values of the high-poly surface at a ray hit, by the one rule every trait applies inline: with the hit
// triangle's vertices i0, i1, i2 (as given to the ray scene) and Embree's u, v, the value is
// (1 - u - v) A[i0] + u A[i1] + v A[i2], per component in floats, the weights used as returned. No allocation
// and no bounds test: a hit costs a few multiply-adds.

#include "baking/src/BakeRay.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Qvx::Baking {

// The first N components of an attribute stored `stride` floats per vertex, at the hit.
template <int N>
inline std::array<float, N> interpolateAtHit(
    const float* table, int stride, const std::uint32_t* indices, const BakeRay& hit)
{
    const std::uint32_t* triangle = indices + 3 * std::size_t(hit.rayHit.hit.primID);
    const float u = hit.rayHit.hit.u;
    const float v = hit.rayHit.hit.v;
    const float w = 1.f - u - v;
    const float* a0 = table + std::size_t(triangle[0]) * std::size_t(stride);
    const float* a1 = table + std::size_t(triangle[1]) * std::size_t(stride);
    const float* a2 = table + std::size_t(triangle[2]) * std::size_t(stride);
    std::array<float, N> out;
    for (int i = 0; i < N; ++i)
        out[std::size_t(i)] = w * a0[i] + u * a1[i] + v * a2[i];
    return out;
}

// origin + tfar x direction: where the secondary rays of the occlusion traits start.
inline std::array<float, 3> rayPoint(const BakeRay& hit)
{
    const RTCRay& r = hit.rayHit.ray;
    return { r.org_x + r.tfar * r.dir_x, r.org_y + r.tfar * r.dir_y, r.org_z + r.tfar * r.dir_z };
}

// Multiplies by 1 / length in floats; a zero vector becomes not-a-numbers, which the callers avoid.
inline std::array<float, 3> normalized(const std::array<float, 3>& v)
{
    const float inverse = 1.f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return { v[0] * inverse, v[1] * inverse, v[2] * inverse };
}

// As normalized, but a zero vector (a missing attribute is zero-filled) stays zero instead of becoming NaN.
inline std::array<float, 3> normalizedOrZero(const std::array<float, 3>& v)
{
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(squared > 0.f))
        return { 0.f, 0.f, 0.f };
    const float inverse = 1.f / std::sqrt(squared);
    return { v[0] * inverse, v[1] * inverse, v[2] * inverse };
}

inline bool isZero(const std::array<float, 3>& v)
{
    return v[0] == 0.f && v[1] == 0.f && v[2] == 0.f;
}

} // namespace Qvx::Baking
