// The GPU passes of whole-level page textures on llvmpipe, checked by texels: regenerated levels are the 2 x 2
// averages of the level above, and moving the base level keeps the levels both textures hold unchanged.

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "svt/src/SVTPageTexture.h"
#include "svt/tests/support/SVTSparseEmulation.h"
#include "testsupport/src/GlTestContext.h"
#include "testsupport/src/ScopedGlCapability.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace Qvx::SVT {
namespace {

using Desc = OglUtils::OglTextureDesc;

// Holds a GL context, the per-context data and the shared state for each test. Page textures are
// locals of a test body, so they are gone before TearDown runs and may refer to the shared state
// for their whole life.
class SVTPageTextureGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gl = std::make_unique<GlTestContext>();
        // A failed assertion here leaves SetUp at once and gtest skips the test body. TearDown
        // still runs, so it must cope with members that were never made; resetting an empty
        // unique_ptr does nothing.
        ASSERT_TRUE(gl->isValid()) << gl->error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        data = std::make_unique<OglUtils::OglContextData>();
        shared = std::make_unique<SVTSharedState>();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the context goes last, so that whatever the other two release
        // still finds it alive.
        shared.reset();
        data.reset();
        gl.reset();
    }

    // The caller passes the size of the GL level itself, not of the page's level 0. The buffer
    // size goes along with the call, so a size that is too small ends in a GL error, which the
    // closing glGetError checks report, instead of a write past the vector.
    static std::vector<uint8_t> readLevel(GLuint texture, uint32_t level, uint32_t w, uint32_t h)
    {
        std::vector<uint8_t> texels(size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTextureImage(texture, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(texels.size()), texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return texels;
    }

    static std::pair<GLint, GLint> levelRange(GLuint texture)
    {
        // Neither query can answer -1, so a call that fails and writes nothing shows up in the
        // comparison.
        GLint base = -1;
        GLint max = -1;
        glGetTextureParameteriv(texture, GL_TEXTURE_BASE_LEVEL, &base);
        glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &max);
        return { base, max };
    }

    // A pattern with edges, gradients and noise so that a wrong tap shows.
    static std::vector<uint8_t> pattern(uint32_t w, uint32_t h)
    {
        std::vector<uint8_t> texels(size_t(w) * h * 4);
        uint32_t seed = 12345;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // The 32-bit product wraps by design, and the fixed seed gives the same texels on
                // each run. The noise channel takes the top byte because the low bits of such a
                // generator repeat after short periods.
                seed = seed * 1664525u + 1013904223u;
                uint8_t* t = &texels[(size_t(y) * w + x) * 4];
                // Needs a width and height of at least 2, or the divisor is 0. At width 64 the
                // ramp runs from 0 at x = 0 to 63 * 255 / 63 = 255 at the last column.
                t[0] = uint8_t(x * 255 / (w - 1));
                // Squares of 16 texels: (16, 0) gives 1 + 0, odd, so 230; (16, 16) gives 1 + 1,
                // even, so 20.
                t[1] = ((x / 16 + y / 16) & 1) ? 230 : 20;
                t[2] = uint8_t(seed >> 24);
                t[3] = uint8_t(y * 255 / (h - 1));
            }
        return texels;
    }

    std::unique_ptr<GlTestContext> gl;
    std::unique_ptr<OglUtils::OglContextData> data;
    std::unique_ptr<SVTSharedState> shared;
};

TEST_F(SVTPageTextureGlTest, RegeneratedLevelsAreTheAveragesOfTheLevelAbove)
{
    constexpr uint32_t size = 1024;
    SVTPageTexture page(0, *shared, { size, size, Desc::Mipmaps, GL_RGBA8 });
    // A 1024 texel page has levels 0 to 10, so a base level of 11 lies past the last one: no level
    // is held until changeBaseLevel makes the texture.
    EXPECT_EQ(page.baseLevel, 11u);
    page.changeBaseLevel(*data, 0);
    ASSERT_NE(page.glTexture.id, 0u);
    const std::vector<uint8_t> level0 = pattern(size, size);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(page.glTexture.id, 0, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    page.regenerateLevels(*data, 0);

    std::vector<uint8_t> above = readLevel(page.glTexture.id, 0, size, size);
    EXPECT_EQ(above, level0);
    for (uint32_t l = 1; l <= 10; ++l) {
        const uint32_t w = size >> l;
        const std::vector<uint8_t> got = readLevel(page.glTexture.id, l, w, w);
        int worst = 0;
        for (uint32_t y = 0; y < w; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    // The level above is twice as wide, hence rows of 2 * w texels.
                    auto at = [&](uint32_t sx, uint32_t sy) { return int(above[(size_t(sy) * 2 * w + sx) * 4 + c]); };
                    const int sum
                        = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    // Compared at four times the scale to stay in whole numbers. Texels 10, 11,
                    // 11, 11 sum to 43: a result of 11 is off by 1, 10 is off by 3 and both pass,
                    // while 12 is off by 5 and fails.
                    worst = std::max(worst, std::abs(int(got[(size_t(y) * w + x) * 4 + c]) * 4 - sum));
                }
        // Within one step of 8-bit rounding of the exact average.
        EXPECT_LE(worst, 4) << "level " << l;
        // Each level is measured against what was really read from the one above, so rounding does
        // not add up down the chain.
        above = got;
    }
    const auto [base, max] = levelRange(page.glTexture.id);
    EXPECT_EQ(base, 0);
    // 1000 is GL's initial maximum level, which this texture without the Immutable flag still has.
    EXPECT_EQ(max, 1000);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SVTPageTextureGlTest, MovingTheBaseLevelKeepsTheLevelsBothHold)
{
    constexpr uint32_t size = 256;
    SVTPageTexture page(0, *shared, { size, size, Desc::Mipmaps | Desc::Immutable, GL_RGBA8 });
    // The texture starts at page level 2, so its GL level 0 is 256 >> 2 = 64 texels wide. Page
    // level l is GL level l - 2 from here on.
    page.changeBaseLevel(*data, 2);
    ASSERT_NE(page.glTexture.id, 0u);
    EXPECT_EQ(page.glTexture.desc.width, 64u);
    const std::vector<uint8_t> level2 = pattern(64, 64);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(page.glTexture.id, 0, 0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, level2.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The argument counts page levels: 2 is the level just uploaded, which is GL level 0.
    page.regenerateLevels(*data, 2);
    // Levels 4 and up of the page: GL levels 2 and up of this texture.
    std::vector<std::vector<uint8_t>> kept;
    for (uint32_t l = 4; l <= 8; ++l)
        kept.push_back(readLevel(page.glTexture.id, l - 2, size >> l, size >> l));

    const GLuint before = page.glTexture.id;
    page.changeBaseLevel(*data, 2); // the same level: nothing happens
    EXPECT_EQ(page.glTexture.id, before);

    page.changeBaseLevel(*data, 4);
    EXPECT_EQ(page.baseLevel, 4u);
    EXPECT_EQ(page.glTexture.desc.width, 16u);
    // The old name must be dead after a move, so a texture id read earlier has to be fetched again
    // from the page.
    EXPECT_FALSE(glIsTexture(before));
    for (uint32_t l = 4; l <= 8; ++l)
        EXPECT_EQ(readLevel(page.glTexture.id, l - 4, size >> l, size >> l), kept[l - 4]) << "level " << l;

    // Going back to a finer base, page levels 2 and 3 have no source in the 16 texel texture. Only
    // levels 4 to 8, which both textures hold, are compared.
    page.changeBaseLevel(*data, 2);
    EXPECT_EQ(page.glTexture.desc.width, 64u);
    for (uint32_t l = 4; l <= 8; ++l)
        EXPECT_EQ(readLevel(page.glTexture.id, l - 2, size >> l, size >> l), kept[l - 4]) << "level " << l;
    const auto [base, max] = levelRange(page.glTexture.id);
    EXPECT_EQ(base, 0);
    // GL keeps the maximum level of immutable storage within its levels.
    EXPECT_EQ(max, 6);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SVTPageTextureGlTest, HardwareSparseFollowsTheContextsOwnExtensionList)
{
    // llvmpipe lists no GL_ARB_sparse_texture, though GLEW resolves its entry points.
    EXPECT_FALSE(shared->hardwareSparse);
    SVTPageTexture plain(0, *shared, { 512, 512, Desc::Mipmaps | Desc::Immutable, GL_RGBA8 });
    EXPECT_EQ(plain.mode, SVTPageTexture::WholeLevels);
    // The capability is switched on before a new shared state is built, because the fixture's own
    // was made in SetUp without it.
    ScopedGlCapability sparse(&OglUtils::GlCapabilities::sparseTexture, true);
    EXPECT_TRUE(SVTSharedState().hardwareSparse);
}

TEST_F(SVTPageTextureGlTest, TheSparseEmulationCommitsWholePagesAndShowsDecommittedOnes)
{
    // Has to be in place before the page is constructed, since the storage mode is already settled
    // when the constructor returns.
    TestSupport::SparseEmulation emulation(*shared);
    SVTPageTexture page(0, *shared, { 256, 256, Desc::Mipmaps | Desc::Immutable, GL_RGBA8 });
    ASSERT_EQ(page.mode, SVTPageTexture::HardwareSparse);
    ASSERT_NE(page.glTexture.id, 0u);
    EXPECT_TRUE(page.glTexture.desc.isSparse());
    // With 128 x 128 pages, level 0 is 2 x 2 pages and level 1 a single page. Level 2 is 64 texels
    // wide, less than a page, and belongs to the tail.
    EXPECT_EQ(page.tiledLevels, 2u);
    const auto& commit = shared->sparse.commit;
    const GLuint id = page.glTexture.id;
    EXPECT_TRUE(commit(id, 0, 128, 0, 128, 128, true));
    EXPECT_TRUE(emulation.isCommitted(id, 0, 1, 0));
    EXPECT_FALSE(emulation.isCommitted(id, 0, 0, 0));
    EXPECT_FALSE(commit(id, 0, 64, 0, 128, 128, true)) << "not on a page boundary";
    EXPECT_FALSE(commit(id, 2, 0, 0, 32, 32, true)) << "a tail level is committed whole";
    EXPECT_TRUE(commit(id, 2, 0, 0, 64, 64, true));

    std::vector<uint8_t> texels(256 * 256 * 4, 0x11);
    // Pages (0, 0) and (1, 1) were never committed, yet the checks below expect 0x11 there: the
    // marker comes from decommitting a page, not from a missing commit.
    glTextureSubImage2D(id, 0, 0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_TRUE(commit(id, 0, 128, 0, 128, 128, false));
    EXPECT_FALSE(emulation.isCommitted(id, 0, 1, 0));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(id, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(texels.size()), texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Row 10, column 200 lies in page (1, 0), the one given back. The next two texels lie in pages
    // (0, 0) and (1, 1).
    EXPECT_EQ(texels[(10 * 256 + 200) * 4], 0xCD) << "the decommitted page reads as the marker";
    EXPECT_EQ(texels[(10 * 256 + 20) * 4], 0x11);
    EXPECT_EQ(texels[(200 * 256 + 200) * 4], 0x11);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
} // namespace Qvx::SVT
