/*
 * Checks how the engine decides whether to use anisotropic filtering. Software rasterizers are
 * told by their renderer string, a mode set by the caller overrides the device, and a test with a
 * GL context checks the device's own choice. engineAnisotropy() turns the decision into a level:
 * the requested one, or 1 when it is declined.
 */
#include "paintengine/src/core/EngineSamplingCost.h"

#include "paintengine/tests/support/PaintEngineFixture.h"

#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

TEST(EngineSamplingCost, SoftwareRasterizersAreToldFromTheRendererString)
{
    // The AMD row contains "LLVM" just as llvmpipe's does, so matching on that word alone would
    // take real hardware for software. Empty and null strings count as hardware.
    const struct
    {
        const char* renderer;
        bool software;
    } rows[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Mesa X11 swrast", true },
        { "Google SwiftShader", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "NVIDIA GeForce RTX 3060/PCIe/SSE2", false },
        { "AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0)", false },
        { "", false },
        { nullptr, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(isSoftwareRasterizer(row.renderer), row.software) << (row.renderer ? row.renderer : "(null)");
}

TEST(EngineSamplingCost, AForcedModeDecidesTheAnisotropyWhateverTheDevice)
{
    ASSERT_EQ(engineSamplingMode(), EngineSamplingMode::FromDevice);
    setEngineSamplingMode(EngineSamplingMode::GpuQuality);
    EXPECT_TRUE(engineAffordsAnisotropy());
    EXPECT_EQ(engineAnisotropy(16), 16);
    setEngineSamplingMode(EngineSamplingMode::Bounded);
    EXPECT_FALSE(engineAffordsAnisotropy());
    EXPECT_EQ(engineAnisotropy(16), 1);
    // The mode outlives the test, so it is put back; otherwise the GL test below would see the
    // forced choice.
    setEngineSamplingMode(EngineSamplingMode::FromDevice);
}

// The tests run on llvmpipe: the device's own choice leaves anisotropy out, and the engine's samplers with it.
using EngineSamplingCostGlTest = Test::PaintEngineGlTest;

TEST_F(EngineSamplingCostGlTest, LlvmpipeIsNotAskedForAnisotropy)
{
    EXPECT_FALSE(engineAffordsAnisotropy());
    EXPECT_EQ(engineAnisotropy(4), 1);
}

} // namespace
} // namespace Qvx::PaintEngine
