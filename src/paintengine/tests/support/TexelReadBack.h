#pragma once

// The read-back of a delivered 8-bit result of the front end, compared with wanted values.

#include "paintengine/src/core/EngineResult.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::PaintEngine::Test {

// The largest difference, in 1/255, of any texel's four components from `want`; `seen` is the texel that
// differs most (the first one when none differs).
inline int worstTexelDifference(EngineResult& result, const std::array<int, 4>& want, std::array<int, 4>& seen)
{
    result.waitFence();
    const OglUtils::OglTexture texture = result.peekTexture();
    EXPECT_EQ(texture.desc.width, 256u);
    EXPECT_EQ(texture.desc.height, 256u);
    std::vector<uint8_t> pixels(size_t(texture.desc.width) * texture.desc.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    int worst = 0;
    if (!pixels.empty())
        seen = { pixels[0], pixels[1], pixels[2], pixels[3] };
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            const int d = std::abs(int(pixels[i + c]) - want[c]);
            if (d > worst) {
                worst = d;
                seen = { pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3] };
            }
        }
    }
    return worst;
}

} // namespace Qvx::PaintEngine::Test
