#pragma once

// The SSE4.1 kernels of NormalPixel, one pixel in one register. For the conversions' vectorised loops and the
// vectorised forms of NormalPixel; included only by the image module's sources.

#include <cmath>
#include <immintrin.h>

namespace Qvx::NormalPixel::detail {

#define QVX_SSE41 __attribute__((target("sse4.1"), always_inline)) inline

QVX_SSE41 __m128 flatNormal()
{
    return _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
}

// v / |v| over the first three lanes, with the approximate reciprocal square root.
QVX_SSE41 __m128 normalize3(__m128 v)
{
    return _mm_mul_ps(v, _mm_rsqrt_ps(_mm_dp_ps(v, v, 0x7F)));
}

// sin(2 pi r) for r in [-0.25, 0.25].
QVX_SSE41 __m128 sinTurns(__m128 r)
{
    const __m128 r2 = _mm_mul_ps(r, r);
    __m128 p = _mm_set1_ps(-74.137184f);
    p = _mm_add_ps(_mm_mul_ps(p, r2), _mm_set1_ps(81.60525f));
    p = _mm_add_ps(_mm_mul_ps(p, r2), _mm_set1_ps(-41.3417f));
    p = _mm_add_ps(_mm_mul_ps(p, r2), _mm_set1_ps(6.2831853f));
    return _mm_mul_ps(p, r);
}

// The tilt of n scaled by f (f < 1 and n.z < 1 are the caller's test).
QVX_SSE41 __m128 scaleTilt(__m128 n, float f)
{
    const float z = _mm_cvtss_f32(_mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 2, 2, 2)));
    const float phi = std::acos(z) * f;
    // Lane 0 the sine, lane 1 the cosine, in turns.
    const __m128 t = _mm_add_ps(_mm_set1_ps(phi * 0.15915494f), _mm_setr_ps(0.25f, 0.5f, 0.25f, 0.25f));
    const __m128 absT = _mm_andnot_ps(_mm_set1_ps(-0.0f), t);
    const __m128 e = _mm_sub_ps(absT, _mm_floor_ps(absT));
    const __m128 r = _mm_sub_ps(_mm_min_ps(e, _mm_sub_ps(_mm_set1_ps(1.0f), e)), _mm_set1_ps(0.25f));
    const __m128 sc = sinTurns(r);
    const float s2 = 1.0f - z * z;
    const __m128 sinOverS = _mm_mul_ss(sc, _mm_rsqrt_ss(_mm_set_ss(s2)));
    const __m128 scale = _mm_shuffle_ps(sinOverS, sinOverS, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 xy = _mm_mul_ps(n, scale);
    // (x s, y s, cos, 0)
    const __m128 cosine = _mm_shuffle_ps(sc, sc, _MM_SHUFFLE(1, 1, 1, 1));
    return _mm_blend_ps(_mm_blend_ps(xy, cosine, 0x4), _mm_setzero_ps(), 0x8);
}

// The decoded normal of an encoded, premultiplied pixel.
QVX_SSE41 __m128 decode(__m128 p, __m128 sign)
{
    const __m128 zero = _mm_setzero_ps();
    const int alphaZero = _mm_movemask_ps(_mm_cmpeq_ps(p, zero));
    if ((alphaZero & 0x8) || (alphaZero & 0x7) == 0x7)
        return flatNormal();
    const float a = _mm_cvtss_f32(_mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
    const __m128 k = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_rcp_ps(_mm_set1_ps(a)));
    const __m128 v = _mm_blend_ps(_mm_sub_ps(_mm_mul_ps(k, p), _mm_set1_ps(1.0f)), zero, 0x8);
    const __m128 n = _mm_mul_ps(normalize3(v), sign);
    if (a < 1.0f && _mm_cvtss_f32(_mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 2, 2, 2))) < 1.0f)
        return scaleTilt(n, a);
    return n;
}

// Reoriented normal mapping; the fourth lanes of both inputs must be 0.
QVX_SSE41 __m128 blend(__m128 base, __m128 detail)
{
    const __m128 t = _mm_add_ps(base, flatNormal());
    const __m128 u = _mm_mul_ps(detail, _mm_setr_ps(-1.0f, -1.0f, 1.0f, 0.0f));
    const __m128 tz = _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 r = _mm_sub_ps(_mm_mul_ps(t, _mm_dp_ps(t, u, 0x7F)), _mm_mul_ps(u, tz));
    return normalize3(r);
}

// The sign vector of decode: (1, sign, 1, 0).
QVX_SSE41 __m128 signVector(float sign)
{
    return _mm_setr_ps(1.0f, sign, 1.0f, 0.0f);
}

// (x/2 + 0.5, sign y/2 + 0.5, z/2 + 0.5, 1); the same arithmetic as the plain encode.
QVX_SSE41 __m128 encode(__m128 n, float sign)
{
    const __m128 half = _mm_setr_ps(0.5f, 0.5f * sign, 0.5f, 0.0f);
    return _mm_add_ps(_mm_mul_ps(n, half), _mm_setr_ps(0.5f, 0.5f, 0.5f, 1.0f));
}

#undef QVX_SSE41

} // namespace Qvx::NormalPixel::detail
