#include "baking/src/TextureSampler.h"

#include "baking/src/BakingSamplers.h"

#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Surfaces::Surface;

// Every format gets a bilinear sampler, converting where it has none, and reads what its nearest sampler
// reads at a texel centre of a uniform image; the texture is replaced only when it was converted.
TEST(TextureSampler, EveryFormatGetsASampler)
{
    for (std::uint32_t f = 1; f < Image::PixelFormatCount; ++f) {
        const auto format = Image::PixelFormat(f);
        SCOPED_TRACE(f);
        auto texture = SurfacePtr::create(Surface::allocate(Image::SurfaceDescriptor(4, 4, format)));
        for (int y = 0; y < 4; ++y) {
            std::uint8_t* row = texture->row(y);
            for (int b = 0; b < 4 * Image::bytesPerPixel(format); ++b)
                row[b] = std::uint8_t(0x3C + (b % Image::bytesPerChannel(format) == 0 ? b / 7 : 0));
        }
        // A uniform image: every texel as the first.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(texture->row(y) + x * Image::bytesPerPixel(format), texture->row(0),
                    std::size_t(Image::bytesPerPixel(format)));
        const Surfaces::Color4f expected = createNearestSampler(*texture)->fetch(0, 0);
        const Surface* before = texture.data();
        const bool hadBilinear = createBilinearSampler(*texture) != nullptr;
        const auto sampler = createTextureSampler(texture, 1);
        ASSERT_NE(sampler, nullptr);
        EXPECT_EQ(texture.data() == before, hadBilinear);
        const Surfaces::Color4f got = sampler->sample(0.375f, 0.625f);
        EXPECT_NEAR(got.r, expected.r, 1e-3f);
        EXPECT_NEAR(got.g, expected.g, 1e-3f);
        EXPECT_NEAR(got.b, expected.b, 1e-3f);
        EXPECT_NEAR(got.a, expected.a, 1e-3f);
        if (!hadBilinear) {
            const Image::PixelFormat wide = texture->format();
            EXPECT_EQ(Image::channelCount(wide), 4);
            EXPECT_EQ(Image::isFloatingPoint(wide), Image::isFloatingPoint(format));
        }
    }
    SurfacePtr rgb = SurfacePtr::create(Surface::allocate(Image::SurfaceDescriptor(4, 4, Image::RGB8)));
    const Surface* before = rgb.data();
    EXPECT_NE(createTextureSampler(rgb, 0), nullptr) << "nearest reads every format";
    EXPECT_EQ(rgb.data(), before);
    SurfacePtr none;
    EXPECT_EQ(createTextureSampler(none, 1), nullptr);
}

} // namespace
} // namespace Qvx::test
