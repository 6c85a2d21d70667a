#pragma once

// Single 16 x 16 tiles of float texels for the brush renderer tests: node outputs made of given values, tiles
// read back as four floats a texel, and layers of values exact in half floats.
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace Qvx::PaintEngine::Test {

constexpr uint32_t kFloatTilePixels = 256;

struct FloatFormat
{
    GLenum internalFormat;
    GLenum format;
    uint32_t components;
    const char* name;
};
inline const FloatFormat kRGBA16F { GL_RGBA16F, GL_RGBA, 4, "RGBA16F" };
inline const FloatFormat kRG16F { GL_RG16F, GL_RG, 2, "RG16F" };
inline const FloatFormat kR16F { GL_R16F, GL_RED, 1, "R16F" };

// Exact in half floats: multiples of 1/64 in [lo, hi].
inline std::vector<float> randomFloatLayer(uint32_t components, uint32_t seed, float lo = 0.f, float hi = 1.f)
{
    std::mt19937 rng(seed);
    std::vector<float> v(kFloatTilePixels * components);
    const int steps = int(std::lround((hi - lo) * 64.f));
    for (float& x : v)
        x = lo + float(int(rng() % uint32_t(steps + 1))) / 64.f;
    return v;
}

// Producers of background, stamps and mask for a node under test (owned elsewhere), planned as a frame plans
// them: the node's inputs connect to those asked for, each producer read once.
struct FloatTileInputs
{
    void plan(EngineDagNodeBase& node, bool withBackground, bool withStamps, bool withMask)
    {
        if (withBackground)
            node.input(0).connect(d.get());
        if (withStamps)
            node.input(1).connect(s.get());
        if (withMask)
            node.input(2).connect(m.get());
        g.settle();
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream({ &node }, jobs, order);
        for (Testing::TestNode* n : { d.get(), s.get(), m.get() })
            if (n->job()) {
                n->job()->readerCount = 1;
                n->job()->resetTileReads();
            }
    }
    Testing::TestGraph g;
    std::unique_ptr<Testing::TestNode> d = g.node(0x18);
    std::unique_ptr<Testing::TestNode> s = g.node(0x18);
    std::unique_ptr<Testing::TestNode> m = g.node(0x18);
    EngineDagFrameJobs jobs { 1, { 4, 4, nullptr, 0 } };
};

class FloatTileTest : public TilePassTest
{
protected:
    EngineSurfaceRef tileOf(const FloatFormat& f, const std::vector<float>& values)
    {
        const OglUtils::OglTexture t = context->acquireTexture(descOf(16, 16, f.internalFormat));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, f.format, GL_FLOAT, values.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        EngineSurfaceRef s = pool->createSurface();
        s->reset(t, { 0, 0 }, { 16, 16 }, false);
        return s;
    }
    // The node's flattened output: one tile of the values.
    void giveOutput(EngineDagNodeBase& node, const FloatFormat& f, const std::vector<float>& values)
    {
        EngineTiledSurface out(pool.get(), kTileGridMode, descOf(16, 16, f.internalFormat));
        out.tileAt(0, 0) = tileOf(f, values);
        node.setCache(out);
        node.setContentMask(4);
    }
    static std::vector<std::array<float, 4>> readFloatTile(const EngineSurface& s)
    {
        std::vector<std::array<float, 4>> out(kFloatTilePixels, { 0.f, 0.f, 0.f, 0.f });
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, s.texture().name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }
};

} // namespace Qvx::PaintEngine::Test
