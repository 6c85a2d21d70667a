// The background on llvmpipe, in a 2D view that shows UV 0 to 2 on both axes (two tiles of 32 pixels each way):
// the gradient in linear colour, highlighted tiles in the checker colour only with the checker on, the grid drawn
// only inside the checker, a tile outline in the selection colour; the board's size rounding and its guard
// against cells outside it.
#include "renderer/src/BackgroundRenderable.h"

#include "MeshMaterialDrawTest.h"
#include "utils/src/ColorConversions.h"

#include <algorithm>
#include <cmath>

namespace Qvx {
namespace {

class BackgroundRenderableTest : public MeshMaterialDrawTest
{
protected:
    void SetUp() override
    {
        if (!setUpGl())
            GTEST_SKIP() << "no usable OpenGL";
        // clip = uv - 1
        parameters.camera.projection = Eigen::Matrix4f::Identity();
        parameters.camera.projection.block<2, 1>(0, 3) = Eigen::Vector2f(-1.f, -1.f);
        background = std::make_unique<BackgroundRenderable>();
    }
    void releaseResources() override { background.reset(); }

    std::vector<uint8_t> drawBackground()
    {
        K7Renderer::DrawList list(K7Renderer::Shading);
        background->render(list, parameters, *gl);
        EXPECT_EQ(list.buckets[0].size(), 1u);
        return target->draw(list, parameters.camera, passParameters, *gl);
    }

    static void expectNear(const Rgb& got, const Rgb& expected)
    {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], expected[k], 2) << "component " << k;
    }

    std::unique_ptr<BackgroundRenderable> background;
};

TEST_F(BackgroundRenderableTest, TheGradientIsStoredLinearAndDrawnWithoutATextureByDefault)
{
    std::vector<uint8_t> pixels = drawBackground();
    expectNear(rgb(pixels, 10, 10), Rgb { { 0, 0, 0 } });
    EXPECT_EQ(background->cellTexture(), 0u);

    // sRGB 0.5 is stored as about 0.214 and encoded back to 0.5 for the 8-bit target.
    background->setColor({ { 0.5f, 0.5f, 0.5f, 1.f } });
    background->setAltColor({ { 0.5f, 0.5f, 0.5f, 1.f } });
    expectNear(rgb(drawBackground(), 10, 10), Rgb { { 128, 128, 128 } });

    // Black at the bottom to white at the top, mixed in linear colour.
    background->setColor({ { 0.f, 0.f, 0.f, 1.f } });
    background->setAltColor({ { 1.f, 1.f, 1.f, 1.f } });
    pixels = drawBackground();
    const int middle = int(std::lround(linearToSrgb(32.5f / 64.f) * 255.f));
    expectNear(rgb(pixels, 5, 32), Rgb { { middle, middle, middle } });
    EXPECT_LT(rgb(pixels, 5, 0)[0], 30);
    EXPECT_GT(rgb(pixels, 5, 63)[0], 250);
}

TEST_F(BackgroundRenderableTest, HighlightedTilesAndOutlinesShowOnlyWithTheChecker)
{
    background->setTileCount(2, 2);
    background->setCheckerColor({ { 1.f, 0.f, 0.f, 1.f } });
    background->setSelectionColor({ { 0.f, 0.f, 1.f, 1.f } });
    background->setGridColor({ { 1.f, 1.f, 1.f, 1.f } });
    background->highlightTile(1, 0);
    background->highlightTileOutline(0, 0);

    // The grid alone draws nothing but the gradient.
    background->setFlags(BackgroundRenderable::Grid);
    std::vector<uint8_t> pixels = drawBackground();
    expectNear(rgb(pixels, 48, 16), Rgb { { 0, 0, 0 } });
    expectNear(rgb(pixels, 31, 16), Rgb { { 0, 0, 0 } });

    background->setFlags(BackgroundRenderable::Checker);
    pixels = drawBackground();
    expectNear(rgb(pixels, 48, 16), Rgb { { 255, 0, 0 } });
    expectNear(rgb(pixels, 16, 16), Rgb { { 0, 0, 0 } });
    expectNear(rgb(pixels, 48, 48), Rgb { { 0, 0, 0 } });

    // With the grid the line at u = 1 covers half of each pixel beside it: in the selection colour along the
    // outlined tile, in the grid colour above it. Linear 0.5 is sRGB 188.
    background->setFlags(BackgroundRenderable::Checker | BackgroundRenderable::Grid);
    pixels = drawBackground();
    expectNear(rgb(pixels, 31, 16), Rgb { { 0, 0, 188 } });
    expectNear(rgb(pixels, 31, 48), Rgb { { 188, 188, 188 } });
    expectNear(rgb(pixels, 16, 48), Rgb { { 0, 0, 0 } });

    // Cleared tiles draw the gradient again.
    background->clearTiles();
    expectNear(rgb(drawBackground(), 48, 16), Rgb { { 0, 0, 0 } });
}

TEST_F(BackgroundRenderableTest, TheBoardRoundsUpToAMultipleOfFourAndIgnoresCellsOutsideIt)
{
    const struct
    {
        int32_t count;
        uint32_t cells;
    } cases[] = { { 1, 4 }, { 4, 8 }, { 5, 8 }, { 12, 16 } };
    for (const auto& c : cases) {
        background->setTileCount(c.count, c.count);
        EXPECT_EQ(background->cellCount(), (std::array<uint32_t, 2> { { c.cells, c.cells } })) << c.count;
    }
    background->setTileCount(1, 1);
    background->highlightTile(2, 1);
    background->setFlags(BackgroundRenderable::Checker);
    drawBackground();
    const uint32_t texture = background->cellTexture();
    EXPECT_NE(texture, 0u);
    background->setTileCount(1, 1); // unchanged: the cells and the texture stay
    drawBackground();
    EXPECT_EQ(background->cellTexture(), texture);
    EXPECT_EQ(background->cells()[2 + 1 * 4], 0xF0);

    // The outline of the last cell and highlights outside the board are cut at its edge.
    background->highlightTileOutline(3, 3);
    background->highlightTile(4, 0);
    background->highlightTile(0, 9);
    EXPECT_EQ(background->cells().size(), 16u);
    EXPECT_EQ(background->cells()[15], 0x0F);
    EXPECT_EQ(std::count(background->cells().begin(), background->cells().end(), 0), 14);
}

} // namespace
} // namespace Qvx
