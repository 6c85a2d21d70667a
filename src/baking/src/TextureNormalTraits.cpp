/*
 * Adds one hit's normal-map sample, carried from tangent space to world space, to the texel's
 * running sum.
 */
#include "baking/src/TextureNormalTraits.h"

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"

namespace Qvx::Baking {

void TextureNormalTraits::accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
{
    const std::array<float, 2> uv = interpolateAtHit<2>(uvs, 2, context.indices, hit);
    // Zero frames (missing tangents are zero-filled) stay zero rather than turning the texel into NaN.
    const std::array<float, 3> n = normalizedOrZero(interpolateAtHit<3>(context.normals, 3, context.indices, hit));
    const std::array<float, 3> t = normalizedOrZero(interpolateAtHit<3>(tangents, 4, context.indices, hit));
    std::array<float, 3> b = normalizedOrZero(interpolateAtHit<3>(bitangents, 4, context.indices, hit));
    bool flip = false;
    if (tangentSpacePerFragment) {
        const std::array<float, 3> w
            = { n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0] };
        // The stored bitangent only supplies the handedness here: when it points against n x t,
        // the derived one counts as mirrored.
        flip = w[0] * b[0] + w[1] * b[1] + w[2] * b[2] < 0.f;
        b = w;
    }
    // A mirrored frame and an inverted green channel cancel each other, so b is negated when
    // exactly one of them holds.
    if (bool(invertGreen) != flip)
        b = { -b[0], -b[1], -b[2] };
    const Surfaces::Color4f c = sampler->sample(uv[0], uv[1]);
    const float s[3] = { 2.f * c.r - 1.f, 2.f * c.g - 1.f, 2.f * c.b - 1.f };
    // Each hit adds an already encoded value, so dividing the sum by the sample count gives the
    // mean; a zero frame adds 0.5 per channel.
    for (std::size_t i = 0; i < 3; ++i)
        texel[i] += (s[0] * t[i] + s[1] * b[i] + s[2] * n[i] + 1.f) * 0.5f;
}

} // namespace Qvx::Baking
