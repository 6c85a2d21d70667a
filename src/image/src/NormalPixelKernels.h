#pragma once

// The SSE4.1 kernels of NormalPixel. They work on four pixels at once, one component of each per register
// (x, y, z of four normals in three registers), so that every step is a plain lane-wise operation and no pixel
// waits on another's branch. A single pixel goes through them in all four lanes. Included only by the image
// module's sources.

#include <immintrin.h>

namespace Qvx::NormalPixel::detail {

#define QVX_SSE41 __attribute__((target("sse4.1"), always_inline)) inline

// Four normals, or four pixels with a fourth component.
struct Lanes
{
    __m128 x, y, z, w;
};

// Four consecutive RGBA pixels as lanes, and back.
QVX_SSE41 Lanes loadLanes(const float* p)
{
    Lanes l { _mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8), _mm_loadu_ps(p + 12) };
    _MM_TRANSPOSE4_PS(l.x, l.y, l.z, l.w);
    return l;
}

QVX_SSE41 void storeLanes(float* p, Lanes l)
{
    _MM_TRANSPOSE4_PS(l.x, l.y, l.z, l.w);
    _mm_storeu_ps(p, l.x);
    _mm_storeu_ps(p + 4, l.y);
    _mm_storeu_ps(p + 8, l.z);
    _mm_storeu_ps(p + 12, l.w);
}

QVX_SSE41 __m128 select(__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    return _mm_blendv_ps(ifFalse, ifTrue, mask);
}

// v / |v| with the approximate reciprocal square root.
QVX_SSE41 Lanes normalize3(__m128 x, __m128 y, __m128 z)
{
    const __m128 inverse = _mm_rsqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    return { _mm_mul_ps(x, inverse), _mm_mul_ps(y, inverse), _mm_mul_ps(z, inverse), _mm_setzero_ps() };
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

// The reduction of an angle in turns, shifted by a quarter (sine) or a half (cosine), to sinTurns's range.
QVX_SSE41 __m128 reduceTurns(__m128 t)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), t);
    const __m128 e = _mm_sub_ps(magnitude, _mm_floor_ps(magnitude));
    return _mm_sub_ps(_mm_min_ps(e, _mm_sub_ps(_mm_set1_ps(1.0f), e)), _mm_set1_ps(0.25f));
}

// acos(z) by the eight-term polynomial of Abramowitz and Stegun (4.4.46, error below 2e-8 on [0, 1]), mirrored
// for negative z.
QVX_SSE41 __m128 arcCos(__m128 z)
{
    const __m128 negative = _mm_cmplt_ps(z, _mm_setzero_ps());
    const __m128 a = _mm_min_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), z), _mm_set1_ps(1.0f));
    __m128 p = _mm_set1_ps(-0.0012624911f);
    p = _mm_add_ps(_mm_mul_ps(p, a), _mm_set1_ps(0.0066700901f));
    p = _mm_add_ps(_mm_mul_ps(p, a), _mm_set1_ps(-0.0170881256f));
    p = _mm_add_ps(_mm_mul_ps(p, a), _mm_set1_ps(0.0308918810f));
    p = _mm_add_ps(_mm_mul_ps(p, a), _mm_set1_ps(-0.0501743046f));
    p = _mm_add_ps(_mm_mul_ps(p, a), _mm_set1_ps(0.0889789874f));
    p = _mm_add_ps(_mm_mul_ps(p, a), _mm_set1_ps(-0.2145988016f));
    p = _mm_add_ps(_mm_mul_ps(p, a), _mm_set1_ps(1.5707963050f));
    const __m128 angle = _mm_mul_ps(_mm_sqrt_ps(_mm_sub_ps(_mm_set1_ps(1.0f), a)), p);
    return select(negative, _mm_sub_ps(_mm_set1_ps(3.14159265f), angle), angle);
}

// The tilt of each normal scaled by f; the caller keeps the lanes where f or z is not below 1.
QVX_SSE41 Lanes scaleTilt(const Lanes& n, __m128 f)
{
    const __m128 phi = _mm_mul_ps(arcCos(n.z), f);
    const __m128 turns = _mm_mul_ps(phi, _mm_set1_ps(0.15915494f));
    const __m128 sine = sinTurns(reduceTurns(_mm_add_ps(turns, _mm_set1_ps(0.25f))));
    const __m128 cosine = sinTurns(reduceTurns(_mm_add_ps(turns, _mm_set1_ps(0.5f))));
    const __m128 ratio = _mm_mul_ps(sine, _mm_rsqrt_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(n.z, n.z))));
    return { _mm_mul_ps(n.x, ratio), _mm_mul_ps(n.y, ratio), cosine, _mm_setzero_ps() };
}

// The decoded normals of four encoded, premultiplied pixels.
QVX_SSE41 Lanes decode(const Lanes& p, __m128 sign)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 black
        = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(p.x, zero), _mm_cmpeq_ps(p.y, zero)), _mm_cmpeq_ps(p.z, zero));
    const __m128 flat = _mm_or_ps(_mm_cmpeq_ps(p.w, zero), black);
    const __m128 k = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_rcp_ps(p.w));
    Lanes n = normalize3(
        _mm_sub_ps(_mm_mul_ps(k, p.x), one), _mm_sub_ps(_mm_mul_ps(k, p.y), one), _mm_sub_ps(_mm_mul_ps(k, p.z), one));
    n.y = _mm_mul_ps(n.y, sign);
    const __m128 tilt = _mm_andnot_ps(flat, _mm_and_ps(_mm_cmplt_ps(p.w, one), _mm_cmplt_ps(n.z, one)));
    if (_mm_movemask_ps(tilt)) {
        const Lanes t = scaleTilt(n, p.w);
        n = { select(tilt, t.x, n.x), select(tilt, t.y, n.y), select(tilt, t.z, n.z), zero };
    }
    return { select(flat, zero, n.x), select(flat, zero, n.y), select(flat, one, n.z), zero };
}

// Reoriented normal mapping of four details onto four bases.
QVX_SSE41 Lanes blend(const Lanes& base, const Lanes& detail)
{
    const __m128 tz = _mm_add_ps(base.z, _mm_set1_ps(1.0f));
    const __m128 ux = _mm_sub_ps(_mm_setzero_ps(), detail.x);
    const __m128 uy = _mm_sub_ps(_mm_setzero_ps(), detail.y);
    const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(base.x, ux), _mm_mul_ps(base.y, uy)), _mm_mul_ps(tz, detail.z));
    return normalize3(_mm_sub_ps(_mm_mul_ps(base.x, dot), _mm_mul_ps(ux, tz)),
        _mm_sub_ps(_mm_mul_ps(base.y, dot), _mm_mul_ps(uy, tz)),
        _mm_sub_ps(_mm_mul_ps(tz, dot), _mm_mul_ps(detail.z, tz)));
}

// (x/2 + 0.5, sign y/2 + 0.5, z/2 + 0.5, 1); the same arithmetic as the plain encode.
QVX_SSE41 Lanes encode(const Lanes& n, float sign)
{
    const __m128 half = _mm_set1_ps(0.5f);
    return { _mm_add_ps(_mm_mul_ps(n.x, half), half), _mm_add_ps(_mm_mul_ps(n.y, _mm_set1_ps(0.5f * sign)), half),
        _mm_add_ps(_mm_mul_ps(n.z, half), half), _mm_set1_ps(1.0f) };
}

#undef QVX_SSE41

} // namespace Qvx::NormalPixel::detail
