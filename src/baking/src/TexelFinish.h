#pragma once

// How a strip finishes a texel (four floats) once all its sub-samples are cast.

namespace Qvx::Baking {

enum class TexelRule
{
    // finishTexel: the mean when every sub-sample hit, else (0, 0, 0, 0).
    Average,
    // finishDirectionTexel: the mean direction over the hits, normalised and encoded as 0.5 v + 0.5.
    Direction,
    // The share of sub-samples that hit as an opaque grey, (0, 0, 0, 1) when none did.
    Coverage,
};

inline void finishTexel(int hits, int samples, float* texel)
{
    if (hits == samples) {
        const float scale = 1.f / float(samples);
        texel[0] *= scale;
        texel[1] *= scale;
        texel[2] *= scale;
        texel[3] = 1.f;
    } else {
        texel[0] = texel[1] = texel[2] = texel[3] = 0.f;
    }
}

void finishDirectionTexel(int hits, float* texel);

inline void finishCoverageTexel(int hits, int samples, float* texel)
{
    const float f = float(hits) / float(samples);
    texel[0] = texel[1] = texel[2] = f;
    texel[3] = 1.f;
}

} // namespace Qvx::Baking
