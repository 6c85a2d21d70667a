#pragma once

// The read-back of a delivered 8-bit result of the front end, and RGBA8 images compared with wanted ones.

#include "paintengine/src/core/EngineResult.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Pixels that differ from the oracle away from every footprint edge: where neither image changes colour
// within one pixel. PIL and GL differ only on which pixels along an edge a polygon takes.
inline int interiorDifferences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int32_t w, int32_t h)
{
    const auto px = [&](const std::vector<uint8_t>& v, int32_t x, int32_t y) {
        uint32_t p;
        std::memcpy(&p, &v[(size_t(y) * size_t(w) + size_t(x)) * 4], 4);
        return p;
    };
    const auto nearEdge = [&](const std::vector<uint8_t>& v, int32_t x, int32_t y) {
        for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
            for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
                if (px(v, nx, ny) != px(v, x, y))
                    return true;
        return false;
    };
    int bad = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (px(got, x, y) == px(want, x, y) || nearEdge(want, x, y) || nearEdge(got, x, y))
                continue;
            if (bad < 8)
                ADD_FAILURE() << "pixel " << x << "," << y << " got " << std::hex << px(got, x, y) << " want "
                              << px(want, x, y);
            ++bad;
        }
    return bad;
}

} // namespace Qvx::PaintEngine::Test
