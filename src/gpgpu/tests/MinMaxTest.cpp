#include "gpgpu/src/MinMax.h"

#include "GpGpuFixture.h"
#include "utils/src/Half.h"

#include <random>

namespace Qvx::GpGpu {
namespace {

void expectMinMax(const MinMax& actual, const std::array<float, 4>& max, const std::array<float, 4>& min)
{
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(actual.max[i], max[i]) << "max " << i;
        EXPECT_FLOAT_EQ(actual.min[i], min[i]) << "min " << i;
    }
}

TEST_F(GpGpuTest, MinMaxFindsExtremesAnywhere)
{
    struct Case
    {
        uint32_t width;
        uint32_t height;
    };
    // The CPU path (larger side below 64) and the GPU path, with odd sides whose last row and column a
    // reduction by exact halving would drop.
    const Case cases[] = { { 1, 1 }, { 63, 40 }, { 64, 64 }, { 63, 1000 }, { 65, 67 }, { 1000, 3 }, { 129, 1 },
        { 1, 257 }, { 999, 777 } };
    // Extremes at the corners that odd sizes make hardest to reach, and in the middle.
    for (const Case& c : cases) {
        for (int place = 0; place < 3; ++place) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " place " << place);
            std::mt19937 random(c.width * 7 + c.height + unsigned(place));
            std::uniform_real_distribution<float> value(-1.f, 1.f);
            std::vector<float> pixels(size_t(c.width) * c.height * 4);
            for (float& v : pixels)
                v = value(random);
            const size_t last = size_t(c.width) * c.height - 1;
            const size_t at[] = { last, size_t(c.width - 1), last / 2 };
            pixels[at[place] * 4 + 0] = 5.f;
            pixels[at[place] * 4 + 1] = -5.f;
            pixels[(last - at[place]) * 4 + 2] = -7.f;
            pixels[(last - at[place]) * 4 + 3] = 9.f;
            std::array<float, 4> max { -10, -10, -10, -10 };
            std::array<float, 4> min { 10, 10, 10, 10 };
            for (size_t p = 0; p <= last; ++p)
                for (size_t i = 0; i < 4; ++i) {
                    max[i] = std::max(max[i], pixels[p * 4 + i]);
                    min[i] = std::min(min[i], pixels[p * 4 + i]);
                }
            const auto source = texture(c.width, c.height, GL_RGBA32F, pixels.data());
            expectMinMax(minMax(*context, source.texture()), max, min);
        }
    }
}

TEST_F(GpGpuTest, MinMaxKeepsOnlyTheComponentsOfTheFormat)
{
    for (const uint32_t side : { 8u, 100u }) { // both paths
        SCOPED_TRACE(side);
        std::vector<float> grey(size_t(side) * side, 0.25f);
        grey[3] = -2.f;
        grey[grey.size() - 1] = 3.f;
        const auto r = texture(side, side, GL_R32F, grey.data());
        expectMinMax(minMax(*context, r.texture()), { 3, 0, 0, 0 }, { -2, 0, 0, 0 });

        std::vector<uint16_t> halves(size_t(side) * side * 2, floatToHalf(0.5f));
        halves[1] = floatToHalf(0.125f);
        halves[halves.size() - 2] = floatToHalf(-4.f);
        const auto rg = texture(side, side, GL_RG16F, halves.data());
        expectMinMax(minMax(*context, rg.texture()), { 0.5f, 0.5f, 0, 0 }, { -4, 0.125f, 0, 0 });

        // Integer formats read normalised on both paths.
        std::vector<uint8_t> bytes(size_t(side) * side * 4, 128);
        bytes[0] = 255;
        bytes[bytes.size() - 1] = 0;
        const auto rgba = texture(side, side, GL_RGBA8, bytes.data());
        expectMinMax(minMax(*context, rgba.texture()), { 1, 128 / 255.f, 128 / 255.f, 128 / 255.f },
            { 128 / 255.f, 128 / 255.f, 128 / 255.f, 0 });
    }
}

TEST_F(GpGpuTest, MinMaxOfSurfaces)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        Image::PixelFormat format;
    };
    // 1000 x 20 and 20 x 40 are measured on the CPU (a side of 32 or less), 40 x 40 on the GPU.
    const Case cases[] = { { 1000, 20, Image::BGR8 }, { 20, 40, Image::BGRA8 }, { 40, 40, Image::BGR8 },
        { 40, 40, Image::BGRA8 }, { 33, 70, Image::LUMA16 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        const int channels = Image::channelCount(c.format);
        const bool sixteen = Image::bytesPerChannel(c.format) == 2;
        Image::Surface surface = Image::Surface::allocate({ c.width, c.height, c.format });
        const size_t values = size_t(c.width) * size_t(c.height) * size_t(channels);
        const float scale = sixteen ? 65535.f : 255.f;
        const auto put = [&](size_t i, int v) {
            if (sixteen)
                reinterpret_cast<uint16_t*>(surface.data())[i] = uint16_t(v);
            else
                surface.data()[i] = uint8_t(v);
        };
        for (size_t i = 0; i < values; ++i)
            put(i, 100);
        put(0, 7); // first component of the first pixel: blue for blue-first formats
        put(values - 1, 250); // last component of the last pixel
        std::array<float, 4> max { 0, 0, 0, 0 };
        std::array<float, 4> min { 0, 0, 0, 0 };
        for (int i = 0; i < channels; ++i)
            max[size_t(i)] = min[size_t(i)] = 100 / scale;
        // Stored component s is read as component 2 - s in blue-first formats.
        const auto logical = [&](int s) { return size_t(Image::isBgr(c.format) && s < 3 ? 2 - s : s); };
        min[logical(0)] = 7 / scale;
        max[logical(channels - 1)] = 250 / scale;
        expectMinMax(minMax(*context, surface), max, min);
    }
    expectMinMax(minMax(*context, Image::Surface()), {}, {});
}

TEST(MinMaxOfPixels, ReadsTheFormatsOfItsTable)
{
    const uint8_t bytes[] = { 10, 200, 30, 40, 250, 5, 60, 0 };
    const uint16_t shorts[] = { 1000, 65535, 7, 3 };
    const uint16_t halves[] = { floatToHalf(-1.5f), floatToHalf(2.25f) };
    const float floats[] = { 0.5f, -3.f, 8.f, 1.f };
    struct Case
    {
        const char* name;
        const void* pixels;
        GLenum format;
        size_t count;
        std::array<float, 4> max;
        std::array<float, 4> min;
    };
    const Case cases[] = {
        { "RGBA8 by value", bytes, GL_RGBA8, 2, { 250, 200, 60, 40 }, { 10, 5, 30, 0 } },
        { "RG8", bytes, GL_RG8, 4, { 250, 200, 0, 0 }, { 10, 0, 0, 0 } },
        { "RED", bytes, GL_RED, 3, { 200, 0, 0, 0 }, { 10, 0, 0, 0 } },
        { "R16", shorts, GL_R16, 4, { 65535, 0, 0, 0 }, { 3, 0, 0, 0 } },
        { "RGBA16", shorts, GL_RGBA16, 1, { 1000, 65535, 7, 3 }, { 1000, 65535, 7, 3 } },
        { "R16F", halves, GL_R16F, 2, { 2.25f, 0, 0, 0 }, { -1.5f, 0, 0, 0 } },
        { "RG32F", floats, GL_RG32F, 2, { 8, 1, 0, 0 }, { 0.5f, -3, 0, 0 } },
        { "RGB8 is not read", bytes, GL_RGB8, 2, {}, {} },
        { "no pixel", floats, GL_R32F, 0, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectMinMax(minMaxOfPixels(c.pixels, c.format, c.count), c.max, c.min);
    }
}

} // namespace
} // namespace Qvx::GpGpu
