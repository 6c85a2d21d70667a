/*
 * Converts colours between sRGB and linear, between RGB and HSV, and from linear RGB through XYZ
 * to Lab, where deltaE2000 measures how far apart two colours look. The functions keep no state;
 * the caller chains them, and each expects its input in the space the previous one returns. HSV
 * hue is a fraction of a full turn, while the Lab difference works with hue angles in radians.
 */
#include "utils/src/ColorConversions.h"

#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kEpsilon = 0.008856452f; // 216 / 24389
constexpr float kKappa = 903.2963f; // 24389 / 27

float radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

float pow7(float x)
{
    const float x2 = x * x;
    return x2 * x2 * x2 * x;
}
} // namespace

float sRgbToLinear(float x)
{
    // The straight segment near black has slope 1 / 12.92 and also takes negative input, so pow
    // never sees a negative base.
    return x <= 0.04045f ? x * 0.07739938f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float x)
{
    return x <= 0.0031308f ? x * 12.92f : 1.055f * std::pow(x, 0.41666f) - 0.055f;
}

Color3 sRgbToLinear(const Color3& c)
{
    return { sRgbToLinear(c[0]), sRgbToLinear(c[1]), sRgbToLinear(c[2]) };
}

Color3 linearToSrgb(const Color3& c)
{
    return { linearToSrgb(c[0]), linearToSrgb(c[1]), linearToSrgb(c[2]) };
}

Color3 rgbToHsv(const Color3& rgb)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    const float v = std::max(r, std::max(g, b));
    // Returning here for black keeps the division by v below from dividing by zero.
    if (v <= 0.0f)
        return { 0.0f, 0.0f, v };
    const float d = v - std::min(r, std::min(g, b));
    const float s = d / v;
    float h = 0.0f;
    if (d > 0.0f) {
        float sector;
        // Exact comparison works because v is a copy of one of the channels. For (1, 0, 0.5) the
        // sector is -0.5, so -30 degrees wraps to 330 and h is about 0.917.
        if (r == v)
            sector = (g - b) / d;
        else if (g == v)
            sector = (b - r) / d + 2.0f;
        else
            sector = (r - g) / d + 4.0f;
        float degrees = sector * 60.0f;
        if (degrees < 0.0f)
            degrees += 360.0f;
        h = degrees / 360.0f;
    }
    return { h, s, v };
}

Color3 hsvToRgb(const Color3& hsv)
{
    const float s = hsv[1], v = hsv[2];
    if (s <= 0.0f)
        return { v, v, v };
    float degrees = hsv[0] * 360.0f;
    // A hue of 1 is the same red as 0 and must not reach sector 6.
    if (degrees >= 360.0f)
        degrees = 0.0f;
    // Hue 0.5 gives h6 = 3, so sector 3 with f = 0; at full saturation and value that returns (0,
    // 1, 1), cyan.
    const float h6 = degrees / 60.0f;
    const int sector = static_cast<int>(h6);
    const float f = h6 - static_cast<float>(sector);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - s * (1.0f - f)) * v;
    switch (sector) {
    case 0:
        return { v, t, p };
    case 1:
        return { q, v, p };
    case 2:
        return { p, v, t };
    case 3:
        return { p, q, v };
    case 4:
        return { t, p, v };
    default:
        return { v, p, q };
    }
}

Color3 hsvSrgbToLinear(const Color3& hsv)
{
    // 1 - s is the smallest channel divided by the largest, so the curve is applied to that ratio.
    // Saturations 0 and 1 stay put, while 0.5 becomes about 0.786.
    return { hsv[0], 1.0f - sRgbToLinear(1.0f - hsv[1]), sRgbToLinear(hsv[2]) };
}

Color3 hsvLinearToSrgb(const Color3& hsv)
{
    return { hsv[0], 1.0f - linearToSrgb(1.0f - hsv[1]), linearToSrgb(hsv[2]) };
}

Color3 linearRgbToXyz(const Color3& c)
{
    // Each row sums to the white point, about (0.95047, 1, 1.08883), which xyzToLab divides out
    // again so that white gets L = 100 and a = b = 0.
    return { 0.4124564f * c[0] + 0.3575761f * c[1] + 0.1804375f * c[2],
        0.2126729f * c[0] + 0.7151522f * c[1] + 0.072175f * c[2],
        0.0193339f * c[0] + 0.119192f * c[1] + 0.9503041f * c[2] };
}

float labF(const std::array<float, 2>& epsilonKappa, float t)
{
    // The first element is the threshold, the second the slope of the linear part. Both branches
    // give about 0.2069 at the threshold, so the curve has no jump.
    return t > epsilonKappa[0] ? std::cbrt(t) : (epsilonKappa[1] * t + 16.0f) / 116.0f;
}

Color3 xyzToLab(const Color3& xyz)
{
    const std::array<float, 2> ek { kEpsilon, kKappa };
    const float fx = labF(ek, xyz[0] / 0.95047f);
    const float fy = labF(ek, xyz[1]);
    const float fz = labF(ek, xyz[2] / 1.08883f);
    return { 116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz) };
}

float deltaE2000(const Color3& lab1, const Color3& lab2)
{
    const float L1 = lab1[0], a1 = lab1[1], b1 = lab1[2];
    const float L2 = lab2[0], a2 = lab2[1], b2 = lab2[2];
    const float twoPi = 2.0f * kPi;
    const float pow25_7 = 6103515625.0f; // 25^7

    const float chromaMean = (std::sqrt(a1 * a1 + b1 * b1) + std::sqrt(a2 * a2 + b2 * b2)) * 0.5f;
    // G falls from 0.5 for greys towards 0 at high chroma, so the a axis is stretched mainly for
    // near-neutral colours.
    const float G = 0.5f * (1.0f - std::sqrt(pow7(chromaMean) / (pow7(chromaMean) + pow25_7)));
    const float a1p = (1.0f + G) * a1;
    const float a2p = (1.0f + G) * a2;
    const float C1p = std::sqrt(a1p * a1p + b1 * b1);
    const float C2p = std::sqrt(a2p * a2p + b2 * b2);

    auto hueOf = [&](float ap, float b) {
        if (std::fabs(ap) + std::fabs(b) == 0.0f)
            return 0.0f;
        float h = std::atan2(b, ap);
        // atan2 returns -pi to pi; the hue steps below expect 0 to 2 pi.
        if (h < 0.0f)
            h += twoPi;
        return h;
    };
    const float h1p = hueOf(a1p, b1);
    const float h2p = hueOf(a2p, b2);

    const float dLp = L2 - L1;
    const float dCp = C2p - C1p;
    const float chromaProduct = C1p * C2p;
    float dhp = 0.0f;
    if (chromaProduct != 0.0f) {
        dhp = h2p - h1p;
        // Takes the short way round the hue circle: from 350 to 10 degrees the raw -340 becomes
        // +20.
        if (dhp > kPi)
            dhp -= twoPi;
        else if (dhp < -kPi)
            dhp += twoPi;
    }
    const float dHp = 2.0f * std::sqrt(chromaProduct) * std::sin(dhp * 0.5f);

    // If one colour is grey its hue is 0, so the plain sum is already the other colour's hue and
    // must not be halved.
    float hMean = h1p + h2p;
    if (chromaProduct != 0.0f) {
        hMean = (h1p + h2p) * 0.5f;
        // Hues more than half a turn apart average to the far side of the circle: 350 and 30
        // degrees give 190, corrected to 10.
        if (std::fabs(h1p - h2p) > kPi) {
            hMean -= kPi;
            if (hMean < 0.0f)
                hMean += twoPi;
        }
    }

    const float T = 1.0f - 0.17f * std::cos(hMean - radians(30.0f)) + 0.24f * std::cos(2.0f * hMean)
        + 0.32f * std::cos(3.0f * hMean + radians(6.0f)) - 0.20f * std::cos(4.0f * hMean - radians(63.0f));
    const float hMeanDegrees = hMean * 180.0f / kPi;
    // The rotation peaks at a mean hue of 275 degrees and fades quickly on both sides; through RT
    // it couples the chroma and hue differences in the final sum.
    const float dTheta = radians(30.0f) * std::exp(-std::pow((hMeanDegrees - 275.0f) / 25.0f, 2.0f));
    const float CpMean = (C1p + C2p) * 0.5f;
    const float RC = 2.0f * std::sqrt(pow7(CpMean) / (pow7(CpMean) + pow25_7));
    const float LpMean = (L1 + L2) * 0.5f;
    const float lOffset = (LpMean - 50.0f) * (LpMean - 50.0f);
    const float SL = 1.0f + 0.015f * lOffset / std::sqrt(20.0f + lOffset);
    const float SC = 1.0f + 0.045f * CpMean;
    const float SH = 1.0f + 0.015f * CpMean * T;
    const float RT = -std::sin(2.0f * dTheta) * RC;

    const float l = dLp / SL, c = dCp / SC, h = dHp / SH;
    return std::sqrt(l * l + c * c + h * h + RT * c * h);
}

Color3 clamp01(const Color3& color)
{
    Color3 out;
    // NaN fails the comparison and becomes 0.
    for (int i = 0; i < 3; ++i)
        out[i] = color[i] > 0.0f ? std::min(color[i], 1.0f) : 0.0f;
    return out;
}

} // namespace Qvx
