/*
 * Checks how map padding spreads covered texels into empty ones, by a fixed number of dilation
 * steps or by diffusion over the whole map. Coverage is the alpha channel: maps start at zero, and
 * the tests write a few texels with alpha 1 before padding the image in place. Small cases have
 * results known in advance, while the large dilation case is compared with a CPU version of the
 * same rule. That reference has to be taken before the padding call overwrites its input.
 */
#include "baking/src/MapPadding.h"

#include "baking/src/BakeSurfacesGL.h"
#include "testsupport/src/GlTestContext.h"

#include <QOpenGLFramebufferObjectFormat>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Texel = std::array<float, 4>;

// Zero alpha marks a texel as empty, so the rows are cleared explicitly before a test adds its
// coverage.
SurfacePtr emptyMap(int width, int height)
{
    auto image
        = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(width, height, Image::RGBA32F)));
    for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<float*>(image->row(y)), std::size_t(width) * 4, 0.0f);
    return image;
}

// The reference points into the row itself, so assigning to it writes the map. Fetch it again
// after padding, since the pointer may then hold another surface.
Texel& texel(const SurfacePtr& image, int x, int y)
{
    return reinterpret_cast<Texel*>(image->row(y))[x];
}

// The dilation rule on the CPU: an empty texel (alpha below 0.5) becomes the coverage-weighted average of its
// eight neighbours, indices clamped to the image as the GPU's clamp-to-edge sampling does.
std::vector<Texel> dilateOnCpu(const SurfacePtr& image, int passes)
{
    const int w = image->width();
    const int h = image->height();
    std::vector<Texel> current(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            current[std::size_t(y) * std::size_t(w) + std::size_t(x)] = texel(image, x, y);
    const int around[8][2] = { { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 }, { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 } };
    for (int pass = 0; pass < passes; ++pass) {
        // A pass reads `current` and writes `next`, so texels filled in this pass cannot feed
        // their neighbours until the following one. Coverage thus grows by one texel per pass,
        // whatever the scan order.
        std::vector<Texel> next = current;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Texel& out = next[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                if (out[3] >= 0.5f)
                    continue;
                Texel sum { 0, 0, 0, 0 };
                for (const auto& d : around) {
                    // Clamping can count a texel more than once. At x = 0 the offsets (-1, 1) and
                    // (0, 1) both land on the texel in the next row, which then weighs double.
                    const int nx = std::clamp(x + d[0], 0, w - 1);
                    const int ny = std::clamp(y + d[1], 0, h - 1);
                    const Texel& n = current[std::size_t(ny) * std::size_t(w) + std::size_t(nx)];
                    for (int i = 0; i < 4; ++i)
                        sum[i] += n[i];
                }
                // With no covered neighbour the sum stays zero and the texel stays empty, which
                // also avoids 0 / 0. Alpha is divided last because the colours need the undivided
                // sum: reds of 0.3, 0.6 and 0.9 at alpha 1 give 1.8 / 3 = 0.6, and alpha becomes
                // 1.
                if (sum[3] != 0.0f)
                    for (int i = 0; i < 4; ++i)
                        sum[i] /= sum[3];
                out = sum;
            }
        }
        current.swap(next);
    }
    return current;
}

// Each test gets its own GL context, and skipping in SetUp keeps the test body from running where
// none can be made.
class MapPaddingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.isValid())
            GTEST_SKIP() << gl.error().toStdString();
    }
    GlTestContext gl;
};

TEST_F(MapPaddingTest, NothingToDoLeavesTheImage)
{
    SurfacePtr image = emptyMap(8, 8);
    texel(image, 3, 3) = { 1, 0, 0, 1 };
    // Copying the pointer lets the test tell whether the surface was replaced. The empty neighbour
    // is then checked for a change made in place.
    const SurfacePtr before = image;
    MapPadding padding;
    padding.pad(image, 1024, 0, false, bakeFramebufferFormat());
    EXPECT_EQ(image, before);
    EXPECT_EQ(texel(image, 2, 3)[3], 0.0f);
}

TEST_F(MapPaddingTest, ALoneTexelGrowsIntoASquare)
{
    struct Row
    {
        QSize size;
        QPoint at;
        int w;
    };
    // The wide map has texels right of its last whole tile.
    for (const Row& row : std::vector<Row> { { { 16, 12 }, { 6, 5 }, 3 }, { { 1500, 8 }, { 1400, 4 }, 2 } }) {
        SurfacePtr image = emptyMap(row.size.width(), row.size.height());
        texel(image, row.at.x(), row.at.y()) = { 0.25f, 0.5f, 0.75f, 1.0f };
        padMap(row.w, false, image);
        ASSERT_EQ(image->size(), row.size);
        for (int y = 0; y < row.size.height(); ++y) {
            for (int x = 0; x < row.size.width(); ++x) {
                // Growth goes through all eight neighbours, so w steps fill a square of side 2w +
                // 1. The first row covers x from 3 to 9 and y from 2 to 8. Averaging a single
                // colour returns that colour, so the square is uniform.
                const bool inside = std::abs(x - row.at.x()) <= row.w && std::abs(y - row.at.y()) <= row.w;
                const Texel expected = inside ? Texel { 0.25f, 0.5f, 0.75f, 1.0f } : Texel { 0, 0, 0, 0 };
                for (int i = 0; i < 4; ++i)
                    ASSERT_NEAR(texel(image, x, y)[i], expected[i], 1e-6) << row.size.width() << ": " << x << "," << y;
            }
        }
    }
}

TEST_F(MapPaddingTest, DilationOfALargeMapHasNoSeamAtTileBorders)
{
    // Along x + 2y a band fills residues 0 to 2 and one step reaches 3 further. Four steps fill 3
    // to 14 and 17 to 28, leaving 15 and 16 empty, so the test also sees where growth must stop.
    const int size = 2048;
    const int w = 4;
    SurfacePtr image = emptyMap(size, size);
    // Diagonal bands of coverage with gaps wider than the growth, crossing every tile border.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x + 2 * y) % 29 < 3)
                texel(image, x, y) = { float(x) / size, float(y) / size, float((x * 7 + y) % 13) / 13.0f, 1.0f };
    const std::vector<Texel> expected = dilateOnCpu(image, w);
    padMap(w, false, image);
    ASSERT_EQ(image->size(), QSize(size, size));
    // Keeps the largest error over nearly 17 million components and reports it once. Red changes
    // by about 0.0005 between adjacent columns, far above the tolerance, so a sample taken one
    // column off would show.
    double worst = 0.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int i = 0; i < 4; ++i)
                worst = std::max(worst,
                    double(std::abs(texel(image, x, y)[i] - expected[std::size_t(y) * size + std::size_t(x)][i])));
    EXPECT_LE(worst, 1e-5);
}

TEST_F(MapPaddingTest, DiffusionFillsEveryTexel)
{
    struct Row
    {
        QSize size;
        std::vector<std::pair<QPoint, Texel>> covered;
    };
    const Texel red { 0.9f, 0.2f, 0.1f, 1.0f };
    const Texel blue { 0.1f, 0.3f, 0.8f, 1.0f };
    for (const Row& row : std::vector<Row> {
             { { 16, 16 }, { { { 5, 9 }, red } } },
             // Odd sizes: the GPU halving rounds up, the CPU pyramid (above 1024 texels) rounds down.
             { { 5, 5 }, { { { 4, 0 }, red } } },
             { { 1025, 5 }, { { { 1000, 2 }, red } } },
             { { 9, 7 }, {} },
             { { 32, 32 }, { { { 1, 1 }, red }, { { 30, 28 }, blue } } },
         }) {
        SurfacePtr image = emptyMap(row.size.width(), row.size.height());
        for (const auto& [at, value] : row.covered)
            texel(image, at.x(), at.y()) = value;
        // With a width of 0 and diffusion on, filling has no distance limit.
        padMap(0, true, image);
        ASSERT_EQ(image->size(), row.size);
        for (int y = 0; y < row.size.height(); ++y) {
            for (int x = 0; x < row.size.width(); ++x) {
                const Texel& got = texel(image, x, y);
                ASSERT_NEAR(got[3], 1.0f, 1e-5) << row.size.width() << ": " << x << "," << y;
                // One source colour can only average to itself, so each texel is predictable. With
                // two sources the mix is not, and only the alpha and the source texels are
                // checked.
                if (row.covered.size() == 1) {
                    for (int i = 0; i < 3; ++i)
                        ASSERT_NEAR(got[i], row.covered[0].second[i], 1e-4)
                            << row.size.width() << ": " << x << "," << y;
                }
                // Without any coverage the map still ends up opaque, but black.
                if (row.covered.empty()) {
                    for (int i = 0; i < 3; ++i)
                        ASSERT_EQ(got[i], 0.0f) << x << "," << y;
                }
            }
        }
        // Covered texels keep their values.
        for (const auto& [at, value] : row.covered)
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(texel(image, at.x(), at.y())[i], value[i], 1e-6) << row.size.width();
    }
}

} // namespace
} // namespace Qvx::test
