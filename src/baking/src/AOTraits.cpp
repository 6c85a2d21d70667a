/*
 * Turns one primary hit into an occlusion value and adds it to a texel. The hit first gets an
 * axis, from interpolated vertex normals or from the normal map, and the map also yields a
 * darkening factor. Secondary rays cast around that axis then take their share from a total that
 * starts at the ray count, and the scaled remainder is what the texel receives.
 */
#include "baking/src/AOTraits.h"

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"

#include <algorithm>

namespace Qvx::Baking {

namespace {

using Surfaces::Color4f;

Color4f difference(const Color4f& a, const Color4f& b)
{
    return { a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a };
}

float dot3(const Color4f& a, const std::array<float, 3>& b)
{
    return a.r * b[0] + a.g * b[1] + a.b * b[2];
}

// Vectors of length 1e-5 or less come back unscaled, so a triangle with collapsed UVs gives a
// near-zero direction instead of a division by zero.
std::array<float, 3> normalizedAbove(const std::array<float, 3>& v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 1e-5f)
        return { v[0] / length, v[1] / length, v[2] / length };
    return v;
}

} // namespace

void AOTraits::accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
{
    std::array<float, 3> axis;
    float darkening = 1.f;
    if (!normalMapSampler) {
        axis = normalizedOrZero(interpolateAtHit<3>(context.normals, 3, context.indices, hit));
    } else {
        // The relief of the normal map: its finite differences along u and v against the triangle's own
        // tangent directions, where both neighbours lie inside the layout.
        const std::uint32_t* triangle = context.indices + 3 * std::size_t(hit.rayHit.hit.primID);
        // Positions have a stride of four floats, while normals use three and UVs two.
        const float* p0 = context.positions + 4 * std::size_t(triangle[0]);
        const float* p1 = context.positions + 4 * std::size_t(triangle[1]);
        const float* p2 = context.positions + 4 * std::size_t(triangle[2]);
        const float* w0 = uvs + 2 * std::size_t(triangle[0]);
        const float* w1 = uvs + 2 * std::size_t(triangle[1]);
        const float* w2 = uvs + 2 * std::size_t(triangle[2]);
        const std::array<float, 3> e1 { p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2] };
        const std::array<float, 3> e2 { p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2] };
        const float du1 = w1[0] - w0[0];
        const float dv1 = w1[1] - w0[1];
        const float du2 = w2[0] - w0[0];
        const float dv2 = w2[1] - w0[1];
        const std::array<float, 3> t
            = normalizedAbove({ dv2 * e1[0] - dv1 * e2[0], dv2 * e1[1] - dv1 * e2[1], dv2 * e1[2] - dv1 * e2[2] });
        const std::array<float, 3> b
            = normalizedAbove({ du2 * e1[0] - du1 * e2[0], du2 * e1[1] - du1 * e2[1], du2 * e1[2] - du1 * e2[2] });
        // t and b were built without dividing by the UV determinant, so both flip on a mirrored
        // triangle; its sign undoes that. For e1 = (1,0,0) along u and e2 = (0,1,0) along v, t is
        // (1,0,0) and b is (0,-1,0), so b points towards decreasing v.
        const float sign = du1 * dv2 - du2 * dv1 > 0.f ? 1.f : -1.f;
        const std::array<float, 2> uv = interpolateAtHit<2>(uvs, 2, context.indices, hit);
        const Surfaces::IGenericSampler& normals = *normalMapSampler;
        const Surfaces::IGenericSampler& coverage = *positionMapSampler;
        const Color4f centre = normals.sample(uv[0], uv[1]);
        // Maps stored channels from 0..1 to -1..1, so 0.5 becomes 0.
        axis = normalizedOrZero({ 2.f * centre.r - 1.f, 2.f * centre.g - 1.f, 2.f * centre.b - 1.f });
        const float x = 1.f / float(normalMapWidth);
        const float y = 1.f / float(normalMapHeight);
        // Blends central differences one and two texels out. The smaller alpha of each pair scales
        // its weight, so a pair with one side outside the layout adds nothing. At full coverage, a
        // ramp of d per texel gives 2d * 0.2 + 4d * 0.1 = 0.8d.
        auto along = [&](float sx, float sy) {
            const float u = uv[0];
            const float v = uv[1];
            const Color4f near = difference(normals.sample(u + sx, v + sy), normals.sample(u - sx, v - sy));
            const float nearWeight
                = 0.2f * std::min(coverage.sample(u - sx, v - sy).a, coverage.sample(u + sx, v + sy).a);
            const Color4f far
                = difference(normals.sample(u + 2.f * sx, v + 2.f * sy), normals.sample(u - 2.f * sx, v - 2.f * sy));
            const float farWeight = 0.1f
                * std::min(
                    coverage.sample(u - 2.f * sx, v - 2.f * sy).a, coverage.sample(u + 2.f * sx, v + 2.f * sy).a);
            return Color4f { near.r * nearWeight + far.r * farWeight, near.g * nearWeight + far.g * farWeight,
                near.b * nearWeight + far.b * farWeight, 0.f };
        };
        const Color4f du = along(x, 0.f);
        const Color4f dv = along(0.f, y);
        // Only a negative sum counts: -0.25 gives 0.75, while a positive one leaves the factor at
        // 1.
        darkening = 1.f + std::min(0.f, sign * (dot3(du, t) + dot3(dv, b)));
    }
    float remaining = float(rayTable->count);
    if (!isZero(axis)) {
        const float inverse = inverseOccluderDistance(maxOccluderDistance);
        const float maxDistance = maxOccluderDistance;
        const std::int32_t mode = attenuation;
        castSecondaryRays(*context.scene, *this, hit, axis, [&](const float*, float t) {
            // An occluder exactly at the maximum distance does not count, and the negated test
            // also rejects a NaN distance.
            if (!(maxDistance > t))
                return;
            if (mode == 0) {
                remaining -= 1.f;
            } else if (mode == 1) {
                // Near occluders weigh most. With a maximum of 10, an inverse of 0.1 and t = 5,
                // this mode removes 0.75, the linear one 0.5 and mode 0 a full 1.
                const float f = t * inverse;
                remaining -= 1.f - f * f;
            } else {
                remaining -= (maxDistance - t) * inverse;
            }
        });
    }
    // The ray table must not be empty, or this divides zero by zero. With 8 rays, no darkening and
    // a single loss of 0.75, the value is 7.25 / 8, about 0.906.
    const float value = remaining * darkening / float(rayTable->count);
    // Adds instead of assigning, so several hits can build up in one texel; the fourth channel is
    // left alone.
    texel[0] += value;
    texel[1] += value;
    texel[2] += value;
}

} // namespace Qvx::Baking
