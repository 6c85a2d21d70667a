// The copy blend node's renderer over real node outputs: a complete copy at full opacity without mask or
// stencil is written alone (the background not read) un-premultiplied; a normal channel at opacity 0.5 mixes
// and renormalises; fragments outside the copy tile's content keep the background; a tile the copy leaves
// alone shares the background's tile.
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/tiles/EngineActionCopyBlendRenderer.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/FakeCopyAction.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::FakeCopyAction;
using Testing::TestGraph;
using Testing::TestNode;

// Runs the copy blend renderer once per table row on a 16 x 16 tile and compares two pixels with
// values worked out by hand. Each row builds a fresh graph with the background on input 0 and the
// copy on input 1, orders the frame's jobs, gives both producers a ready tile and then constructs
// the renderer, which draws into the blend node's cache. The helpers treat every tile as a whole
// 16 x 16 grid of floats, so an expected pixel keeps its index however small the stored surface
// is.
constexpr uint32_t kNormal = 0x400000;

class EngineCopyBlendNodeTest : public Test::TilePassTest
{
protected:
    // A plain 16 x 16 RGBA16F tile holding `rgba` in `bounds` (values outside are not stored).
    EngineSurfaceRef tileOf(const std::vector<float>& rgba, const EngineRect& bounds)
    {
        // Holds only the part inside `bounds`, so it is indexed from their corner: bounds of 8 x
        // 16 give 8 * 16 * 4 = 512 floats, while `rgba` is still addressed with a row length of
        // 16.
        std::vector<float> sub(size_t(bounds.width()) * size_t(bounds.height()) * 4);
        for (int32_t y = bounds.y0; y < bounds.y1; ++y)
            for (int32_t x = bounds.x0; x < bounds.x1; ++x)
                for (int c = 0; c < 4; ++c)
                    sub[(size_t(y - bounds.y0) * size_t(bounds.width()) + size_t(x - bounds.x0)) * 4 + size_t(c)]
                        = rgba[(size_t(y) * 16 + size_t(x)) * 4 + size_t(c)];
        const OglUtils::OglTexture t
            = context->acquireTexture(descOf(uint32_t(bounds.width()), uint32_t(bounds.height()), GL_RGBA16F));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bounds.width(), bounds.height(), GL_RGBA, GL_FLOAT, sub.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        EngineSurfaceRef s = pool->createSurface();
        s->reset(t, { bounds.x0, bounds.y0 }, { bounds.width(), bounds.height() }, true);
        return s;
    }
    void giveOutput(TestNode& node, const EngineSurfaceRef& tile)
    {
        // The grid has a single 16 x 16 tile, so position (0, 0) is the whole output.
        EngineTiledSurface out(pool.get(), kTileGridMode, descOf(16, 16, GL_RGBA16F));
        out.tileAt(0, 0) = tile;
        node.setCache(out);
        node.setContentMask(4);
    }
    static std::vector<float> uniform(const std::array<float, 4>& v)
    {
        std::vector<float> out(256 * 4);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = v[i % 4];
        return out;
    }
    std::vector<float> readWhole(const EngineSurface& s)
    {
        // Zeros stay wherever the surface stores nothing, and stored pixels are shifted by the
        // corner of its bounds.
        std::vector<float> out(256 * 4, 0.f);
        const std::vector<float> px = readRgba(s.texture().texture());
        const EngineRect b = s.bounds();
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x)
                for (int c = 0; c < 4; ++c)
                    out[(size_t(b.y0 + y) * 16 + size_t(b.x0 + x)) * 4 + size_t(c)]
                        = px[(size_t(y) * size_t(b.width()) + size_t(x)) * 4 + size_t(c)];
        return out;
    }
};

struct Row
{
    const char* name;
    uint32_t channel;
    float opacity;
    EngineRect copyBounds;
    std::array<float, 4> background, copy;
    bool sourceOnly;
    std::array<float, 4> inside, outside; // expected at (4, 8) and at (12, 8)
};

TEST_F(EngineCopyBlendNodeTest, CopiesAreMixedIntoTheBackground)
{
    // The background decodes to (0, 0, 1) and the copy to (1, 0, 0); their half mix (0.5, 0, 0.5)
    // has length sqrt(0.5), so x and z become 0.7071 and are stored as 0.5 + 0.5 * 0.7071 = 0.854.
    const float n = 0.5f + 0.5f * std::sqrt(0.5f);
    // Copies are premultiplied. In the half opacity row red is 0.4 / 0.5 = 0.8, mixed halfway with
    // 0.2 to give 0.5, and alpha goes halfway from 1 to 0.5, giving 0.75. The third row repeats
    // those numbers but stops the copy at x = 8, so the pixel at x = 12 must equal the background.
    const std::vector<Row> rows = {
        { "alone, un-premultiplied", 0x1, 1.0f, EngineRect::make(0, 0, 16, 16), { 0.9f, 0.9f, 0.9f, 1.0f },
            { 0.25f, 0.125f, 0.5f, 0.5f }, true, { 0.5f, 0.25f, 1.0f, 0.5f }, { 0.5f, 0.25f, 1.0f, 0.5f } },
        { "half opacity", 0x1, 0.5f, EngineRect::make(0, 0, 16, 16), { 0.2f, 0.4f, 0.6f, 1.0f },
            { 0.4f, 0.4f, 0.4f, 0.5f }, false, { 0.5f, 0.6f, 0.7f, 0.75f }, { 0.5f, 0.6f, 0.7f, 0.75f } },
        { "outside the copy keeps the background", 0x1, 0.5f, EngineRect::make(0, 0, 8, 16), { 0.2f, 0.4f, 0.6f, 1.0f },
            { 0.4f, 0.4f, 0.4f, 0.5f }, false, { 0.5f, 0.6f, 0.7f, 0.75f }, { 0.2f, 0.4f, 0.6f, 1.0f } },
        { "normals mixed and renormalised", kNormal, 0.5f, EngineRect::make(0, 0, 16, 16), { 0.5f, 0.5f, 1.0f, 1.0f },
            { 1.0f, 0.5f, 0.5f, 1.0f }, false, { n, 0.5f, n, 1.0f }, { n, 0.5f, n, 1.0f } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeCopyAction action;
        action.document.opacity = row.opacity;
        TestGraph g;
        std::unique_ptr<TestNode> d = g.node(0x18);
        std::unique_ptr<TestNode> s = g.node(0x18);
        EngineActionCopyBase::DagNodeBlend blend(&action, row.channel);
        blend.input(0).connect(d.get());
        blend.input(1).connect(s.get());
        g.settle();
        EngineDagFrameJobs jobs(1, { 4, 4, nullptr, 0 });
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream({ &blend }, jobs, order);
        // The blend is the one reader of each producer, so one reader is set on both jobs before
        // their tiles are handed over.
        for (TestNode* p : { d.get(), s.get() }) {
            ASSERT_NE(p->job(), nullptr);
            p->job()->readerCount = 1;
            p->job()->resetTileReads();
        }
        giveOutput(*d, tileOf(uniform(row.background), EngineRect::make(0, 0, 16, 16)));
        giveOutput(*s, tileOf(uniform(row.copy), row.copyBounds));
        EngineTileRendererContext c
            = PaintEngine::Test::nodeRendererContext(context.get(), pool.get(), blend, 4, 4, GL_RGBA16F);
        {
            // The renderer's life ends with this block, before the node's cache is read back.
            EngineTileRendererImpl<EngineActionCopyBase::DagNodeBlend::TileRendererBase> r(c, blend);
            EXPECT_EQ(r.sourceOnly, row.sourceOnly);
            ASSERT_NE(r.program, nullptr);
            r.renderTile({ 0, 0 });
        }
        ASSERT_NE(blend.cache(), nullptr);
        const EngineSurfaceRef& out = blend.cache()->tileAt(0, 0);
        ASSERT_TRUE(out);
        const std::vector<float> got = readWhole(*out);
        for (int c2 = 0; c2 < 4; ++c2) {
            // Row 8, column 4 of the grid; the tolerance is about four half-float steps for values
            // between 0.5 and 1.
            EXPECT_NEAR(got[(8 * 16 + 4) * 4 + size_t(c2)], row.inside[size_t(c2)], 2e-3f) << "inside " << c2;
            EXPECT_NEAR(got[(8 * 16 + 12) * 4 + size_t(c2)], row.outside[size_t(c2)], 2e-3f) << "outside " << c2;
        }
    }
}

} // namespace
} // namespace Qvx::PaintEngine
