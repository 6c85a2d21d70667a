/*
 * Checks Surface::resize and resizeToFit, which reach their result by different routes. Reductions
 * by an exact power of two are done as repeated 2 x 2 means, with a vector and a scalar variant
 * that must agree; other sizes and a filter asked for by name go through a general rescale. The
 * routes pad their rows differently, so several tests use the pitch to tell which one ran. The
 * rest covers descriptor fields, bottom-up sources, aspect ratio and the sizes and destinations
 * that are refused.
 */
#include "TestImages.h"
#include "image/src/PixelConversion.h"
#include "image/src/Surface.h"
#include "utils/src/Half.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace Qvx::Image;

// Works for formats with one byte per channel only, since it writes bytes at x * n + c. The
// callback is a plain function pointer, so lambdas passed here cannot capture; c counts channels
// in stored order.
Surface filled8(std::int32_t w, std::int32_t h, PixelFormat f, std::uint8_t (*value)(int x, int y, int c))
{
    Surface s = Surface::allocate(SurfaceDescriptor(w, h, f));
    const int n = channelCount(f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c)
                s.row(y)[x * n + c] = value(x, y, c);
    return s;
}

// Reference 2 x 2 box of one 8-bit level.
std::uint8_t box8(const Surface& s, int x, int y, int c)
{
    const int n = channelCount(s.format());
    const unsigned sum = s.row(2 * y)[2 * x * n + c] + s.row(2 * y)[(2 * x + 1) * n + c]
        + s.row(2 * y + 1)[2 * x * n + c] + s.row(2 * y + 1)[(2 * x + 1) * n + c];
    // Adding 1 rather than 2 rounds an exact half down: a sum of 2 gives 3 >> 2 = 0, a sum of 3
    // gives 1. The resize must use the same rounding, or the byte comparisons fail.
    return static_cast<std::uint8_t>((sum + 1) >> 2);
}

TEST(Resize, ExactPowerOfTwoReductionsUseTheBoxFilter)
{
    // The cast wraps at 256, so the pattern has sharp jumps as well as slopes.
    const auto pattern = [](int x, int y, int c) { return static_cast<std::uint8_t>(x * 7 + y * 13 + c * 50); };
    const Surface source = filled8(1024, 512, RGBA8, pattern);
    Surface halfSize;
    ASSERT_TRUE(source.resize(halfSize, 512, 256));
    Surface quarter;
    ASSERT_TRUE(source.resize(quarter, 256, 128));
    EXPECT_EQ(quarter.width(), 256);
    EXPECT_EQ(quarter.height(), 128);
    // Two levels, each the rounded mean of its 2 x 2 block.
    for (int y = 0; y < 128; y += 17)
        for (int x = 0; x < 256; x += 13)
            for (int c = 0; c < 4; ++c) {
                // The half-size image is checked first because it is then the reference for the
                // quarter. Rounding twice can differ from one mean over 4 x 4 pixels, so the
                // quarter cannot be compared with the source directly.
                ASSERT_EQ(halfSize.row(2 * y)[8 * x + c], box8(source, 2 * x, 2 * y, c));
                ASSERT_EQ(quarter.row(y)[4 * x + c], box8(halfSize, x, y, c));
            }

    // Blocks (1, 2, 2, 2) and (0, 0, 0, 1); a level's rows are rounded up to 16 bytes.
    Surface tiny = Surface::allocate(SurfaceDescriptor(4, 2, RGB8));
    const std::uint8_t rows[2][12] = { { 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0 }, { 2, 2, 2, 2, 2, 2, 0, 0, 0, 1, 1, 1 } };
    std::memcpy(tiny.row(0), rows[0], 12);
    std::memcpy(tiny.row(1), rows[1], 12);
    Surface reduced;
    ASSERT_TRUE(tiny.resize(reduced, 2, 1));
    EXPECT_EQ(reduced.pitch(), 16);
    // The first block sums to 7, and (7 + 1) >> 2 = 2; the second sums to 1, and (1 + 1) >> 2 = 0.
    EXPECT_EQ(reduced.row(0)[0], 2);
    EXPECT_EQ(reduced.row(0)[3], 0);

    // The box filter asked for by name goes through FreeImage, whose rows are padded to 4 bytes only.
    Surface rescaled;
    ASSERT_TRUE(tiny.resize(rescaled, 2, 1, Box));
    // Two RGB8 pixels take 6 bytes, padded here to 8 instead of the 16 above.
    EXPECT_EQ(rescaled.pitch(), 8);

    // 1000 x 1000 to 250 x 250 is two box levels, to 300 x 300 a rescale.
    const Surface grey = filled8(1000, 1000, LUM8, [](int x, int y, int) { return std::uint8_t((x ^ y) & 0xFF); });
    // The pitch shows the route: 250 bytes rounded up to 16 give 256, whereas 300 is already a
    // multiple of 4 and stays 300.
    Surface a, b;
    ASSERT_TRUE(grey.resize(a, 250, 250));
    EXPECT_EQ(a.pitch(), 256);
    ASSERT_TRUE(grey.resize(b, 300, 300));
    EXPECT_EQ(b.width(), 300);
    EXPECT_EQ(b.pitch(), 300);
}

// The vectorised box reduction gives the scalar bytes; half floats may differ at exact ties only.
TEST(Resize, VectorBoxMatchesScalarBox)
{
    for (const PixelFormat f : { LUM8, RGBA8, BGRA8, RGBA16, RGBA16F, RGB8, LUMA32F }) {
        // Width 70 reduces to 35 pixels, an odd count that leaves a remainder for any loop taking
        // pixels in even groups.
        for (const std::int32_t w : { 64, 70, 128 }) {
            const Surface source
                = ImageTest::randomSurface(SurfaceDescriptor(w, 8, f), static_cast<std::uint32_t>(f * w));
            // The seed comes from format and width, so a failing case gets the same pixels on the
            // next run.
            Surface vector, scalar;
            ASSERT_TRUE(source.resize(vector, w / 2, 4));
            // With the mask at 0 the same call takes the scalar route. The mask outlives the call,
            // so it is set back to all bits for the cases that follow.
            setVectorFeatureMask(0);
            ASSERT_TRUE(source.resize(scalar, w / 2, 4));
            setVectorFeatureMask(0xFFFFFFFFu);
            const auto v = ImageTest::rowBytes(vector);
            const auto s = ImageTest::rowBytes(scalar);
            ASSERT_EQ(v.size(), s.size());
            // RGBA16F is the only format in the list with half components; the others, LUMA32F
            // included, must match byte for byte.
            if (componentType(f) != LUM16F) {
                EXPECT_EQ(v, s) << f << " width " << w;
                continue;
            }
            for (std::size_t i = 0; i < v.size(); i += 2) {
                std::uint16_t a, b;
                std::memcpy(&a, &v[i], 2);
                std::memcpy(&b, &s[i], 2);
                // Random bits can form NaNs, whose payload may differ between the two routes, so
                // any two NaNs count as equal. Otherwise bit patterns one apart are neighbouring
                // half values, the most a tie may cost.
                const bool nan = std::isnan(Qvx::halfToFloat(a)) && std::isnan(Qvx::halfToFloat(b));
                EXPECT_TRUE(a == b || nan || std::abs(int(a) - int(b)) == 1) << f << " " << a << " vs " << b;
            }
        }
    }
}

TEST(Resize, DetoursForTwoChannelsAndHalfFloatsKeepTheDescriptor)
{
    // 30 to 20 columns is a factor of 1.5, so the box route does not apply.
    Surface luma = filled8(30, 20, LUMA8, [](int x, int, int c) { return std::uint8_t(c ? 200 : 60 + x); });
    luma.setColorSpace(Linear);
    luma.setAlphaFormat(Premultiplied);
    luma.setFlags(9);
    Surface out;
    ASSERT_TRUE(luma.resize(out, 20, 10));
    EXPECT_EQ(out.format(), LUMA8);
    EXPECT_EQ(out.colorSpace(), Linear); // a linear image stays linear
    EXPECT_EQ(out.alphaFormat(), Premultiplied);
    EXPECT_EQ(out.flags(), 9u);
    // Each output column spans 1.5 source columns: x = 10 should be near 60 + 15 = 75. The
    // tolerance of 2 allows for where the filter places its samples.
    for (int x = 0; x < 20; ++x) {
        // The luminance comes back through the mean of three equal channels; alpha is flat.
        EXPECT_NEAR(out.row(5)[2 * x], 60 + x * 1.5, 2.0);
        EXPECT_EQ(out.row(5)[2 * x + 1], 200);
    }

    // Every pixel holds the same four values, from 0.25 to 0.75, so any weighted mean must return
    // them whatever the filter. A channel mixed with its neighbour would be off by about 0.17.
    Surface half = Surface::allocate(SurfaceDescriptor(12, 12, RGBA16F));
    for (int y = 0; y < 12; ++y)
        for (int i = 0; i < 48; ++i)
            reinterpret_cast<std::uint16_t*>(half.row(y))[i] = Qvx::floatToHalf(0.25f + 0.5f * (i % 4) / 3.0f);
    Surface halfOut;
    ASSERT_TRUE(half.resize(halfOut, 5, 7));
    EXPECT_EQ(halfOut.format(), RGBA16F);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(
            Qvx::halfToFloat(reinterpret_cast<std::uint16_t*>(halfOut.row(3))[8 + c]), 0.25f + 0.5f * c / 3.0f, 1e-3);

    // An 8-bit rescale into an empty destination keeps the source's descriptor fields too.
    Surface rgba = filled8(9, 9, RGBA8, [](int, int, int) { return std::uint8_t(77); });
    rgba.setColorSpace(Linear);
    Surface rgbaOut;
    ASSERT_TRUE(rgba.resize(rgbaOut, 4, 3));
    EXPECT_EQ(rgbaOut.colorSpace(), Linear);
    EXPECT_EQ(rgbaOut.row(2)[5], 77);
}

TEST(Resize, BottomUpSourceGivesTheSameImageTopDown)
{
    Surface source = filled8(16, 16, LUM8, [](int, int y, int) { return std::uint8_t(y * 16); });
    Surface topDown, bottomUp;
    ASSERT_TRUE(source.resize(topDown, 10, 10));
    // A negative pitch makes row(0) the last row in memory. The descriptor is otherwise that of
    // the source.
    Surface flipped = Surface::allocate([&] {
        SurfaceDescriptor d = source.descriptor();
        d.pitch = -d.pitch;
        return d;
    }());
    source.copyTo(flipped); // same image, rows stored bottom-up
    ASSERT_TRUE(flipped.resize(bottomUp, 10, 10));
    EXPECT_GT(bottomUp.pitch(), 0);
    EXPECT_EQ(ImageTest::rowBytes(bottomUp), ImageTest::rowBytes(topDown));
    Surface boxed;
    ASSERT_TRUE(flipped.resize(boxed, 8, 8));
    EXPECT_GT(boxed.pitch(), 0);
    // Brightness grows downwards, so this fails if the box route returns the image upside down:
    // row 0 should average 0 and 16 to 8, row 7 should average 224 and 240 to 232.
    EXPECT_LT(boxed.row(0)[0], boxed.row(7)[0]);
}

TEST(Resize, FitKeepsTheAspectRatioAndBadSizesFail)
{
    const Surface wide = filled8(400, 200, LUM8, [](int, int, int) { return std::uint8_t(1); });
    const Surface tall = filled8(200, 400, LUM8, [](int, int, int) { return std::uint8_t(1); });
    Surface a, b;
    // The smaller of the two scales decides: 100 / 400 = 0.25 against 100 / 200 = 0.5 gives 100 x
    // 50. The tall image is the same case turned round.
    ASSERT_TRUE(wide.resizeToFit(a, 100, 100));
    EXPECT_EQ(a.size(), QSize(100, 50));
    ASSERT_TRUE(tall.resizeToFit(b, QSize(100, 100)));
    EXPECT_EQ(b.size(), QSize(50, 100));

    Surface out;
    EXPECT_FALSE(wide.resize(out, 0, 10));
    EXPECT_FALSE(wide.resize(out, 10, -1));
    EXPECT_FALSE(wide.resizeToFit(out, 1, 0)); // fits to 0 rows
    // The refused calls above leave the empty destination empty.
    EXPECT_TRUE(out.isEmpty());
    Surface zeroSize = Surface::allocate(SurfaceDescriptor(0, 5, LUM8));
    SurfaceDescriptor d(0, 0, LUM8);
    std::uint8_t byte = 0;
    const Surface zero = Surface::wrap(&byte, d);
    // A 0 x 0 source has no aspect ratio to keep, so the call has to fail even though the target
    // box is valid.
    EXPECT_FALSE(zero.resizeToFit(out, 100, 100));
    EXPECT_FALSE(Surface().resize(out, 10, 10));
    EXPECT_FALSE(Surface::wrap(&byte, SurfaceDescriptor(1, 1, UNKNOWN)).resize(out, 3, 3));

    // A destination with storage must have the target size and the source's format.
    Surface wrongSize = Surface::allocate(SurfaceDescriptor(10, 10, LUM8));
    EXPECT_FALSE(wide.resize(wrongSize, 20, 10));
    Surface right = Surface::allocate(SurfaceDescriptor(20, 10, LUM8));
    std::uint8_t* storage = right.data();
    EXPECT_TRUE(wide.resize(right, 20, 10));
    // The result goes into the storage the caller supplied; pointers taken before the call stay
    // valid.
    EXPECT_EQ(right.data(), storage);
    EXPECT_EQ(right.row(9)[19], 1);
    Surface sameSize = Surface::allocate(SurfaceDescriptor(20, 10, LUM8));
    // Without a size argument the destination's own 20 x 10 is the target.
    EXPECT_TRUE(wide.resize(sameSize));
}

} // namespace
