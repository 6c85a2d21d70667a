#include "utils/src/ColorConversions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qvx;

namespace {
void expectNear(const Color3& actual, const Color3& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}
} // namespace

TEST(ColorConversions, SrgbTransferCurve)
{
    EXPECT_NEAR(sRgbToLinear(0.04045f), 0.0031308f, 1e-6f);
    EXPECT_FLOAT_EQ(sRgbToLinear(1.0f), 1.0f);
    EXPECT_NEAR(sRgbToLinear(0.5f), 0.21404f, 1e-5f);
    EXPECT_NEAR(linearToSrgb(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(linearToSrgb(0.0031308f), 0.04045f, 1e-5f);
    for (float x : { 0.0f, 0.01f, 0.2f, 0.5f, 0.8f, 1.0f })
        EXPECT_NEAR(linearToSrgb(sRgbToLinear(x)), x, 1e-4f) << x;
    expectNear(sRgbToLinear(Color3 { 0.0f, 0.5f, 1.0f }), { 0.0f, 0.21404f, 1.0f }, 1e-5f);
}

TEST(ColorConversions, HsvRoundTripsAndKnownColours)
{
    const struct
    {
        Color3 rgb;
        Color3 hsv;
    } cases[] = {
        { { 1, 0, 0 }, { 0, 1, 1 } },
        { { 0, 1, 0 }, { 1.0f / 3, 1, 1 } },
        { { 0, 0, 1 }, { 2.0f / 3, 1, 1 } },
        { { 1, 0, 1 }, { 5.0f / 6, 1, 1 } },
        { { 0.5f, 0.5f, 0.5f }, { 0, 0, 0.5f } },
        { { 0, 0, 0 }, { 0, 0, 0 } },
        { { 0.2f, 0.4f, 0.3f }, { 5.0f / 12, 0.5f, 0.4f } },
    };
    for (const auto& c : cases) {
        expectNear(rgbToHsv(c.rgb), c.hsv, 1e-6f);
        expectNear(hsvToRgb(c.hsv), c.rgb, 1e-6f);
    }
    expectNear(hsvToRgb({ 1, 1, 1 }), { 1, 0, 0 }, 0);
    const Color3 hsv { 0.3f, 0.6f, 0.7f };
    expectNear(hsvLinearToSrgb(hsvSrgbToLinear(hsv)), hsv, 1e-4f);
    expectNear(hsvSrgbToLinear({ 0.3f, 1.0f, 1.0f }), { 0.3f, 1.0f, 1.0f }, 1e-6f);
}

TEST(ColorConversions, XyzAndLab)
{
    expectNear(linearRgbToXyz({ 1, 1, 1 }), { 0.95047f, 1.0f, 1.08883f }, 1e-4f);
    expectNear(xyzToLab({ 0.95047f, 1.0f, 1.08883f }), { 100, 0, 0 }, 1e-4f);
    expectNear(xyzToLab({ 0, 0, 0 }), { 0, 0, 0 }, 1e-4f);
    // sRGB red through the whole chain: the well-known L*a*b* of pure red.
    expectNear(xyzToLab(linearRgbToXyz(sRgbToLinear(Color3 { 1, 0, 0 }))), { 53.2408f, 80.0925f, 67.2032f }, 2e-3f);
    EXPECT_NEAR(labF({ 0.008856452f, 903.2963f }, 0.001f), (903.2963f * 0.001f + 16.0f) / 116.0f, 1e-7f);
    EXPECT_NEAR(labF({ 0.008856452f, 903.2963f }, 0.125f), 0.5f, 1e-6f);
}

TEST(ColorConversions, DeltaE2000ReferencePairs)
{
    // Published CIEDE2000 verification pairs.
    const struct
    {
        Color3 lab1;
        Color3 lab2;
        float difference;
    } cases[] = {
        { { 50, 2.6772f, -79.7751f }, { 50, 0, -82.7485f }, 2.0425f },
        { { 50, 3.1571f, -77.2803f }, { 50, 0, -82.7485f }, 2.8615f },
        { { 50, 2.8361f, -74.0200f }, { 50, 0, -82.7485f }, 3.4412f },
        { { 50, -1.3802f, -84.2814f }, { 50, 0, -82.7485f }, 1.0000f },
        { { 50, 0, 0 }, { 50, -1, 2 }, 2.3669f },
        { { 50, -1, 2 }, { 50, 0, 0 }, 2.3669f },
        { { 50, 2.49f, -0.001f }, { 50, -2.49f, 0.0009f }, 7.1792f }, // hues either side of 0
        { { 50, 2.5f, 0 }, { 73, 25, -18 }, 27.1492f },
        { { 50, 2.5f, 0 }, { 50, 3.2592f, 0.335f }, 1.0000f },
        { { 60.2574f, -34.0099f, 36.2677f }, { 60.4626f, -34.1751f, 39.4387f }, 1.2644f },
        { { 0, 0, 0 }, { 100, 0, 0 }, 100.0f },
        { { 40, 10, -20 }, { 40, 10, -20 }, 0.0f },
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(deltaE2000(c.lab1, c.lab2), c.difference, 1e-3f)
            << c.lab1[0] << "," << c.lab1[1] << "," << c.lab1[2];
        EXPECT_NEAR(deltaE2000(c.lab2, c.lab1), c.difference, 1e-3f);
    }
}

TEST(ColorConversions, Clamp01)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Color3 clamped = clamp01({ -0.5f, 2.0f, nan });
    EXPECT_EQ(clamped, (Color3 { 0.0f, 1.0f, 0.0f }));
    EXPECT_EQ(clamp01({ 0.25f, 0.0f, 1.0f }), (Color3 { 0.25f, 0.0f, 1.0f }));
}
