// The top-left nearest set reads row r at Surface::row(r): the same pixels as the bottom-left set reads at row
// height - 1 - r, on top-down and bottom-up surfaces alike.

#include "TestImages.h"
#include "image/src/GenericSampler.h"
#include "image/src/SurfaceSamplers.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace Qvx::Image;
using Qvx::Surfaces::Color4f;
using Qvx::Surfaces::createNearestSampler;
using Qvx::Surfaces::createSampler;

// Compares the bytes rather than the values, so 0.0 and -0.0 count as different and the two
// samplers have to agree bit for bit.
bool same(const Color4f& a, const Color4f& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(TopLeftSamplers, EveryFormatReadsTheSurfacesOwnRowsEitherWayUp)
{
    for (std::uint32_t f = 1; f < PixelFormatCount; ++f) {
        Surface surface = ImageTest::randomSurface(SurfaceDescriptor(5, 4, static_cast<PixelFormat>(f)), 97 * f);
        for (const bool bottomUp : { false, true }) {
            // The second pass flips the surface that the first pass read. Both samplers are made
            // after the flip, so each is built on the row layout under test.
            if (bottomUp)
                surface.flipVertically();
            const auto topLeft = createNearestSampler(surface);
            const auto bottomLeft = createSampler(surface);
            ASSERT_TRUE(topLeft && bottomLeft) << f;
            for (std::int32_t y = 0; y < 4; ++y)
                for (std::int32_t x = 0; x < 5; ++x) {
                    const Color4f want = bottomLeft->fetch(x, 3 - y);
                    EXPECT_TRUE(same(topLeft->fetch(x, y), want)) << "format " << f << " at " << x << "," << y;
                    // Uses cell centres, so rounding cannot reach a neighbour: x = 1 gives 1.5 / 5
                    // = 0.3, which is 1.5 columns and truncates to 1.
                    EXPECT_TRUE(same(topLeft->sample((x + 0.5f) / 5, (y + 0.5f) / 4), want)) << f;
                }
            // Row 1 lies one pitch (negative when bottom-up) past row 0.
            std::vector<std::uint8_t> row1(surface.row(1), surface.row(1) + bytesPerPixel(surface.format()));
            // A 1 x 1 surface over the first pixel of row 1 decodes these bytes alone, which ties
            // `fetch(0, 1)` to the address `row(1)` gives.
            Surface one = Surface::wrap(row1.data(), SurfaceDescriptor(1, 1, surface.format()));
            EXPECT_TRUE(same(createNearestSampler(one)->fetch(0, 0), topLeft->fetch(0, 1))) << f;
        }
    }
    EXPECT_EQ(createNearestSampler(Surface()), nullptr);
}

TEST(TopLeftSamplers, NormalisedPositionsTruncateAndStepDownOnTheSignBit)
{
    EXPECT_EQ(Qvx::Surfaces::AnySizeTopLeft::texel(3.996f), 3); // 0.999 of 4 columns
    EXPECT_EQ(Qvx::Surfaces::AnySizeTopLeft::texel(4.0f), 4); // outside: the caller's error
    EXPECT_EQ(Qvx::Surfaces::AnySizeTopLeft::texel(-0.5f), -1);
    // Truncation gives -1 and the sign bit takes one more off, where a floor would stay at -1. The
    // same step takes -0.5 from 0 to -1, and -0.0 as well.
    EXPECT_EQ(Qvx::Surfaces::AnySizeTopLeft::texel(-1.0f), -2);
    EXPECT_EQ(Qvx::Surfaces::AnySizeTopLeft::texel(-0.0f), -1);
}

} // namespace
