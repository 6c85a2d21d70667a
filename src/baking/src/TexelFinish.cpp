/*
 * Turns a texel's summed hit directions into one encoded unit direction, or clears it to zero.
 */
#include "baking/src/TexelFinish.h"

#include <cmath>

namespace Qvx::Baking {

void finishDirectionTexel(int hits, float* texel)
{
    if (hits > 0) {
        const float scale = 1.f / float(hits);
        texel[0] *= scale;
        texel[1] *= scale;
        texel[2] *= scale;
        const float squared = texel[0] * texel[0] + texel[1] * texel[1] + texel[2] * texel[2];
        // Directions that cancel out leave a mean no longer than 1e-4, too short to normalise, so
        // the texel is cleared as if nothing had hit.
        if (squared > 1e-8f) {
            const float length = std::sqrt(squared);
            for (int i = 0; i < 3; ++i)
                texel[i] = 0.5f * (texel[i] / length) + 0.5f;
            texel[3] = 1.f;
            return;
        }
    }
    texel[0] = texel[1] = texel[2] = texel[3] = 0.f;
}

} // namespace Qvx::Baking
