#include "utils/src/CpuFeatures.h"
#include "utils/src/Half.h"

#include <QFile>
#include <QString>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

std::uint32_t bitsOf(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(Half, FloatToHalfRoundsToNearestWithTiesAwayFromZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float value;
        std::uint16_t expected;
    } cases[] = {
        { 1.0f, 0x3C00 },
        { 0.5f, 0x3800 },
        { -2.0f, 0xC000 },
        { 0.0f, 0x0000 },
        { -0.0f, 0x8000 },
        { 65504.0f, 0x7BFF },
        { 65519.0f, 0x7BFF },
        { 65520.0f, 0x7C00 }, // the tie at the top rounds away, to infinity
        { 1e6f, 0x7C00 },
        { -1e6f, 0xFC00 },
        { inf, 0x7C00 },
        { -inf, 0xFC00 },
        { nan, 0x7E00 },
        { -nan, 0xFE00 },
        { std::ldexp(1.0f, -24), 0x0001 }, // smallest subnormal
        { std::ldexp(1.0f, -25), 0x0001 }, // half of it: a tie, away from zero
        { std::ldexp(0.99f, -25), 0x0000 }, // below the tie
        { 1.0f + std::ldexp(1.0f, -11), 0x3C01 }, // tie between 0x3C00 and 0x3C01 goes up, not to even
        { 1.0f + std::ldexp(3.0f, -11), 0x3C02 },
        { std::ldexp(1.0f, -14), 0x0400 }, // smallest normal
        { 1e-10f, 0x0000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Qvx::floatToHalf(c.value), c.expected) << c.value;
}

// Every half pattern against the value its fields stand for.
TEST(Half, HalfToFloatIsExactForEveryPattern)
{
    for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
        const float f = Qvx::halfToFloat(static_cast<std::uint16_t>(h));
        const int exponent = (h >> 10) & 0x1F;
        const int mantissa = h & 0x3FF;
        const float sign = (h & 0x8000) ? -1.0f : 1.0f;
        if (exponent == 0x1F) {
            if (mantissa == 0) {
                EXPECT_TRUE(std::isinf(f));
            } else {
                ASSERT_TRUE(std::isnan(f)) << h;
                // The payload is kept, not only the NaN-ness.
                EXPECT_EQ((bitsOf(f) >> 13) & 0x3FF, static_cast<std::uint32_t>(mantissa));
            }
            EXPECT_EQ(std::signbit(f), (h & 0x8000) != 0);
            continue;
        }
        const float expected = exponent == 0 ? sign * std::ldexp(float(mantissa), -24)
                                             : sign * std::ldexp(1.0f + mantissa / 1024.0f, exponent - 15);
        ASSERT_EQ(bitsOf(f), bitsOf(expected)) << std::hex << h;
        // And back: every finite half survives the round trip.
        ASSERT_EQ(Qvx::floatToHalf(f), h) << std::hex << h;
    }
}

// The landmarks of the half range, passed as 32-bit words: the bits above the half never change the value.
TEST(Half, HalfToFloatOfAWordReadsItsLow16Bits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        std::uint32_t half;
        std::uint32_t expectedBits;
    } cases[] = {
        { 0x0000, bitsOf(0.0f) }, { 0x8000, bitsOf(-0.0f) }, { 0x3C00, bitsOf(1.0f) }, { 0xBC00, bitsOf(-1.0f) },
        { 0xC000, bitsOf(-2.0f) }, { 0x7BFF, bitsOf(65504.0f) }, // largest finite: just below the infinity test's 2^16
        { 0x7C00, bitsOf(inf) }, { 0xFC00, bitsOf(-inf) },
        { 0x7E00, 0x7FC00000u }, // quiet NaN: the ten mantissa bits become the top of the float's
        { 0x7C01, 0x7F802000u }, // signalling NaN: no quiet bit is forced
        { 0x0001, bitsOf(std::ldexp(1.0f, -24)) }, { 0x03FF, bitsOf(std::ldexp(1023.0f, -24)) }, // largest subnormal
        { 0x0400, bitsOf(std::ldexp(1.0f, -14)) }, // smallest normal
    };
    for (const auto& c : cases) {
        for (const std::uint32_t high : { 0x00000000u, 0x00010000u, 0xFFFF0000u, 0xABCD0000u })
            EXPECT_EQ(bitsOf(Qvx::halfToFloat(high | c.half)), c.expectedBits)
                << std::hex << "half " << c.half << " high " << high;
    }
}

TEST(CpuFeatures, WordAgreesWithTheCompilerAndTheKernel)
{
    const std::uint32_t word = Qvx::cpuFeatures();
    EXPECT_EQ(word, Qvx::cpuFeatures());
    EXPECT_TRUE(word & Qvx::CpuFeatureKnown);
#if defined(__x86_64__)
    __builtin_cpu_init();
    EXPECT_EQ(bool(word & Qvx::CpuFeatureMmx), bool(__builtin_cpu_supports("mmx")));
    EXPECT_EQ(bool(word & Qvx::CpuFeatureSse), bool(__builtin_cpu_supports("sse")));
    EXPECT_EQ(bool(word & Qvx::CpuFeatureSse2), bool(__builtin_cpu_supports("sse2")));
    EXPECT_EQ(bool(word & Qvx::CpuFeatureSse3), bool(__builtin_cpu_supports("sse3")));
    EXPECT_EQ(bool(word & Qvx::CpuFeatureSsse3), bool(__builtin_cpu_supports("ssse3")));
    EXPECT_EQ(bool(word & Qvx::CpuFeatureSse41), bool(__builtin_cpu_supports("sse4.1")));
    EXPECT_EQ(bool(word & Qvx::CpuFeatureAvx), bool(__builtin_cpu_supports("avx")));
    // The compiler has no F16C query; the kernel's flag list does.
    QFile cpuinfo("/proc/cpuinfo");
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        const bool kernelF16c = QString::fromLatin1(cpuinfo.readAll()).contains(QStringLiteral(" f16c"));
        EXPECT_EQ(bool(word & Qvx::CpuFeatureF16c), kernelF16c);
    }
#endif
}

TEST(CpuFeatures, AvxNeedsTheOperatingSystemToSaveItsState)
{
    const std::uint32_t avx = 1u << 28, osxsave = 1u << 27;
    const struct
    {
        std::uint32_t ecx;
        std::uint64_t xcr0;
        bool expectAvx;
    } cases[] = {
        { avx | osxsave, 0x7, true },
        { avx | osxsave, 0x6, true },
        { avx | osxsave, 0x2, false }, // XMM state only
        { avx | osxsave, 0x0, false },
        { avx, 0x7, false }, // no OSXSAVE: XCR0 cannot be trusted
        { osxsave, 0x7, false },
    };
    for (const auto& c : cases) {
        const std::uint32_t word = Qvx::cpuFeaturesFromRegisters(c.ecx, 0, c.xcr0);
        EXPECT_EQ(bool(word & Qvx::CpuFeatureAvx), c.expectAvx) << std::hex << c.ecx << " " << c.xcr0;
        EXPECT_EQ(word & ~Qvx::CpuFeatureAvx, Qvx::CpuFeatureKnown);
    }
    const std::uint32_t all
        = Qvx::cpuFeaturesFromRegisters(1u | 1u << 9 | 1u << 19 | 1u << 29, 1u << 23 | 1u << 25 | 1u << 26, 0);
    EXPECT_EQ(all, 0x1u | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x200 | 0x400);
}

} // namespace
