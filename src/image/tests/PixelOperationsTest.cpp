/*
 * Checks the per-pixel operations on surfaces small enough to work out by hand: filling, taking
 * out one channel, converting between linear and sRGB, and premultiplying by alpha. Most tests
 * walk a table of formats, build a surface, run one operation and compare stored values, so a
 * further format is usually one more row. Destinations come in two kinds: an empty surface, which
 * the operation allocates, and one with storage, which must stay untouched when the operation
 * returns false. The checks favour the last pixel or row, where a wrong pitch or pixel size shows
 * up first.
 */
#include "image/src/PixelOperations.h"

#include "TestImages.h"
#include "utils/src/Half.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Qvx::Image;

// Goes through row(), so pitch padding does not disturb the position. The pixel must lie inside
// the surface, as nothing here checks x or y.
std::vector<std::uint8_t> pixelBytes(const Surface& s, int x, int y)
{
    const std::uint8_t* p = s.row(y) + x * bytesPerPixel(s.format());
    return std::vector<std::uint8_t>(p, p + bytesPerPixel(s.format()));
}

TEST(PixelOperations, FillEncodesOnePixelPerFormat)
{
    // Splits the value low byte first, which matches how a little-endian machine stores a 16-bit
    // component: 0x4000 becomes 00 40.
    const auto u16 = [](std::uint16_t v) {
        return std::vector<std::uint8_t> { std::uint8_t(v), std::uint8_t(v >> 8) };
    };
    const struct
    {
        PixelFormat format;
        float r, g, b, a;
        // Integer formats clamp and then round: 1.5 gives 255, -1 gives 0, and 0.5 x 255 = 127.5
        // gives 128. In 16 bits 0.5 x 65535 = 32767.5 gives 32768. LUMA8 takes its alpha from the
        // green argument (0.4 x 255 = 102), so the two 9s must have no effect.
        std::vector<std::uint8_t> expected;
    } cases[] = {
        { BGRA8, 1, 0, 0, 1, { 0, 0, 255, 255 } },
        { RGBA8, 1.5f, -1, 0.5f, 1, { 255, 0, 128, 255 } },
        { LUMA8, 0.2f, 0.4f, 9, 9, { 51, 102 } },
        { LUM16F, 2.0f, 0, 0, 0, u16(0x4000) },
        { LUM16, 0.5f, 0, 0, 0, u16(32768) },
    };
    for (const auto& c : cases) {
        SurfaceDescriptor d(5, 3, c.format);
        d.pitch += 7; // padding is left alone
        Surface s = Surface::allocate(d);
        // The size works out to one pitch, so exactly the last row is marked, padding included.
        // Marking more would run past the end of the storage.
        std::memset(s.row(2), 0xCD, static_cast<std::size_t>(d.pitch) * 3 - 2 * d.pitch);
        fill(s, c.r, c.g, c.b, c.a);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(pixelBytes(s, x, y), c.expected) << c.format << " at " << x << "," << y;
        // The first byte after the pixels of the last row still holds the marker, so the fill
        // stopped at the row's visible width.
        EXPECT_EQ(s.row(2)[s.rowSize()], 0xCD);
    }
    Surface rgba32 = Surface::allocate(SurfaceDescriptor(2, 2, RGBA32F));
    fillSurface(rgba32, -2.0f, 0.25f, 7.0f, 1.0f);
    float px[4];
    // A pixel takes 16 bytes, so this is pixel (1, 1), the last of the four.
    std::memcpy(px, rgba32.row(1) + 16, 16);
    EXPECT_EQ(px[0], -2.0f); // floats are not clamped
    EXPECT_EQ(px[2], 7.0f);
}

TEST(PixelOperations, ExtractChannelReadsInRedGreenBlueAlphaOrder)
{
    const struct
    {
        PixelFormat format;
        int channel;
        std::uint8_t expected; // the pixel is stored as bytes 10, 20, 30, 40
    } cases[] = {
        { BGRA8, 0, 30 }, // red is the third stored byte
        { BGRA8, 2, 10 },
        { BGRA8, 3, 40 },
        { RGB8, 3, 30 }, // beyond the last channel: the last one, blue
        { BGR8, 3, 10 }, // blue as well, stored first
        { LUMA8, 1, 20 },
        { LUMA8, 2, 20 },
        { RGBA8, -1, 10 },
    };
    for (const auto& c : cases) {
        Surface s = Surface::allocate(SurfaceDescriptor(3, 2, c.format));
        const int n = channelCount(c.format);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int k = 0; k < n; ++k)
                    s.row(y)[x * n + k] = static_cast<std::uint8_t>(10 * (k + 1));
        // Colour space and flags are set to values that can be told apart afterwards: the
        // extracted channel takes over the first, while its flags start again at 0.
        s.setColorSpace(Linear);
        s.setFlags(3);
        Surface channel;
        ASSERT_TRUE(extractChannel(s, channel, c.channel));
        EXPECT_EQ(channel.format(), LUM8);
        EXPECT_EQ(channel.alphaFormat(), 2);
        EXPECT_EQ(channel.colorSpace(), Linear);
        EXPECT_EQ(channel.flags(), 0u);
        // Byte 2 of row 1 is the last of the 3 x 2 pixels.
        EXPECT_EQ(channel.row(1)[2], c.expected) << c.format << " channel " << c.channel;
    }
    // A destination of another format is left alone.
    const Surface rgba16 = ImageTest::randomSurface(SurfaceDescriptor(3, 2, RGBA16), 1);
    Surface lum8 = Surface::allocate(SurfaceDescriptor(3, 2, LUM8));
    std::memset(lum8.data(), 0xEE, 6);
    EXPECT_FALSE(extractChannel(rgba16, lum8, 1));
    EXPECT_EQ(lum8.data()[5], 0xEE);
    Surface lum16;
    ASSERT_TRUE(extractChannel(rgba16, lum16, 1));
    // Pixel 2 of row 1 lies at 2 x 2 = 4 bytes in the result and at 2 x 8 in the source, plus 2
    // bytes to step over red. Comparing raw bytes shows that 16-bit components are copied without
    // rounding.
    EXPECT_EQ(std::memcmp(lum16.row(1) + 4, rgba16.row(1) + 2 * 8 + 2, 2), 0);
}

TEST(PixelOperations, SrgbTablesAndColourSpaces)
{
    Surface ramp = Surface::allocate(SurfaceDescriptor(256, 1, LUM8));
    for (int i = 0; i < 256; ++i)
        ramp.data()[i] = static_cast<std::uint8_t>(i);
    // The ramp holds each 8-bit value at its own index, so output byte i is the answer for input
    // i. It is marked Linear, yet srgbToLinear is still expected to decode it: the mark on the
    // source does not turn the conversion off.
    ramp.setColorSpace(Linear);
    Surface encoded, decoded;
    ASSERT_TRUE(linearToSrgb(ramp, encoded));
    ASSERT_TRUE(srgbToLinear(ramp, decoded));
    EXPECT_EQ(encoded.colorSpace(), Srgb);
    EXPECT_EQ(decoded.colorSpace(), Linear);
    const std::vector<int> encodeStart { 0, 13, 22, 28, 34, 38 }, encodeEnd { 253, 254, 254, 255, 255 };
    const std::vector<int> decodeStart { 0, 0, 0, 0, 0, 0, 0 }, decodeEnd { 248, 250, 253, 255 };
    for (std::size_t i = 0; i < encodeStart.size(); ++i)
        EXPECT_EQ(encoded.data()[i], encodeStart[i]) << i;
    for (std::size_t i = 0; i < encodeEnd.size(); ++i)
        EXPECT_EQ(encoded.data()[251 + i], encodeEnd[i]) << i;
    for (std::size_t i = 0; i < decodeStart.size(); ++i)
        EXPECT_EQ(decoded.data()[i], decodeStart[i]) << i;
    // The dark end of the curve divides by 12.92: 6 / 12.92 = 0.46 rounds to 0, while 7 / 12.92 =
    // 0.54 is the first input to round up.
    EXPECT_NE(decoded.data()[7], 0);
    for (std::size_t i = 0; i < decodeEnd.size(); ++i)
        EXPECT_EQ(decoded.data()[252 + i], decodeEnd[i]) << i;

    // Alpha 0 clears the colour; otherwise colour is un-premultiplied around the transfer.
    Surface rgba = Surface::allocate(SurfaceDescriptor(2, 1, RGBA8));
    const std::uint8_t pixels[8] = { 100, 50, 25, 0, 64, 64, 64, 128 };
    std::memcpy(rgba.data(), pixels, 8);
    Surface rgbaOut;
    ASSERT_TRUE(linearToSrgb(rgba, rgbaOut));
    EXPECT_EQ(pixelBytes(rgbaOut, 0, 0), (std::vector<std::uint8_t> { 0, 0, 0, 0 }));
    const float a = 128.0f / 255.0f;
    // Dividing by alpha gives 64 / 128 = 0.5, which encodes to about 0.735. Multiplied by alpha
    // again that is 0.735 x 128 = 94.1, stored as 94. Encoding 64 directly would give a much
    // brighter result.
    const int expected = static_cast<int>(srgbEncode(64.0f / 255.0f / a) * a * 255.0f + 0.5f);
    EXPECT_EQ(rgbaOut.data()[4], expected);
    EXPECT_EQ(rgbaOut.data()[7], 128);

    // Floats are not clamped: 2.0 decodes to about 4.954.
    Surface lum32 = Surface::allocate(SurfaceDescriptor(2, 1, LUM32F));
    reinterpret_cast<float*>(lum32.data())[0] = 1.0f;
    reinterpret_cast<float*>(lum32.data())[1] = 2.0f;
    Surface linear;
    ASSERT_TRUE(srgbToLinear(lum32, linear));
    EXPECT_FLOAT_EQ(reinterpret_cast<float*>(linear.data())[0], 1.0f);
    EXPECT_NEAR(reinterpret_cast<float*>(linear.data())[1], 4.954f, 1e-3f);

    // Half with alpha: the round trip comes back within half precision.
    Surface halves = Surface::allocate(SurfaceDescriptor(1, 1, RGBA16F));
    // With alpha 0.5 the straight colours are 0.4 and 0.2. Alpha itself does not go through the
    // transfer curve, so its bits are compared exactly below, while red gets a tolerance.
    const std::uint16_t hv[4] = { Qvx::floatToHalf(0.2f), Qvx::floatToHalf(0.1f), 0, Qvx::floatToHalf(0.5f) };
    std::memcpy(halves.data(), hv, 8);
    Surface there, back;
    ASSERT_TRUE(srgbToLinear(halves, there));
    ASSERT_TRUE(linearToSrgb(there, back));
    EXPECT_NEAR(Qvx::halfToFloat(reinterpret_cast<std::uint16_t*>(back.data())[0]), 0.2f, 1e-3f);
    EXPECT_EQ(reinterpret_cast<std::uint16_t*>(back.data())[3], hv[3]);
}

TEST(PixelOperations, PremultiplyAlpha)
{
    const struct
    {
        PixelFormat format;
        // Products are rounded to the nearest integer: 200 x 128 / 255 = 100.4 gives 100, and
        // 30000 x 32768 / 65535 = 15000.2 gives 15000. Full alpha leaves the colour as it is and
        // alpha 0 clears it. The float inputs are exact in binary, so they can be compared for
        // equality.
        std::vector<double> in, out;
    } cases[] = {
        { LUMA8, { 255, 255, 200, 128, 10, 0 }, { 255, 255, 100, 128, 0, 0 } },
        { LUMA16, { 65535, 65535, 30000, 32768 }, { 65535, 65535, 15000, 32768 } },
        { RGBA32F, { 0.5, 1, 2, 0.5 }, { 0.25, 0.5, 1, 0.5 } },
    };
    for (const auto& c : cases) {
        const int n = channelCount(c.format);
        // The width follows from the list: 6 LUMA8 components at 2 per pixel make 3 pixels. Each
        // list must therefore hold whole pixels.
        Surface s = Surface::allocate(SurfaceDescriptor(static_cast<std::int32_t>(c.in.size() / n), 1, c.format));
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            if (c.format == LUMA8)
                s.data()[i] = static_cast<std::uint8_t>(c.in[i]);
            else if (c.format == LUMA16)
                reinterpret_cast<std::uint16_t*>(s.data())[i] = static_cast<std::uint16_t>(c.in[i]);
            else
                reinterpret_cast<float*>(s.data())[i] = static_cast<float>(c.in[i]);
        }
        s.setAlphaFormat(Straight);
        Surface out;
        ASSERT_TRUE(premultiplyAlpha(s, out));
        EXPECT_EQ(out.descriptor(), s.descriptor());
        for (std::size_t i = 0; i < c.out.size(); ++i) {
            // A double holds 8-bit, 16-bit and float values exactly, so one comparison serves all
            // three types.
            double v = c.format == LUMA8 ? out.data()[i]
                : c.format == LUMA16     ? reinterpret_cast<std::uint16_t*>(out.data())[i]
                                         : reinterpret_cast<float*>(out.data())[i];
            EXPECT_EQ(v, c.out[i]) << c.format << " component " << i;
        }
    }
    // Without alpha the destination is allocated but not written.
    const Surface rgb = ImageTest::randomSurface(SurfaceDescriptor(4, 4, RGB8), 5);
    Surface untouched = Surface::allocate(rgb.descriptor());
    // 4 x 4 pixels of 3 bytes are 48 bytes, so byte 47 checked below is the last one.
    std::memset(untouched.data(), 0x11, 48);
    EXPECT_FALSE(premultiplyAlpha(rgb, untouched));
    EXPECT_EQ(untouched.data()[47], 0x11);
}

} // namespace
