/*
 * Tests the choice of a video-memory size with made-up readings, then the queries themselves
 * without and with a real GL context. The first part needs no driver. The last one expects Mesa's
 * software renderer, llvmpipe, and fails on another driver.
 */
#include "platform/src/GpuInfo.h"

#include "testsupport/src/GlTestContext.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace Qvx::Platform {
namespace {

constexpr uint64_t kMiB = 1024u * 1024u;

TEST(GpuInfo, ChoosesTheFirstReadingThatKnowsTheSize)
{
    struct Case
    {
        const char* name;
        VideoMemoryReadings readings;
        uint64_t bytes;
        VideoMemorySource source;
    };
    // Readings stand in the order mesa, nvx, ati, setting and are in KiB, while the expected sizes
    // are in bytes: 8192 KiB is 8 MiB.
    const Case cases[] = {
        { "nothing answers", {}, 0, VideoMemorySource::None },
        { "mesa before nvx", { 8192, 4096, std::nullopt, 1024 }, 8 * kMiB, VideoMemorySource::MesaQueryRenderer },
        { "nvx alone", { std::nullopt, 4096, std::nullopt, std::nullopt }, 4 * kMiB,
            VideoMemorySource::NvxGpuMemoryInfo },
        { "a zero answer is no answer", { 0, std::nullopt, 2048, std::nullopt }, 2 * kMiB,
            VideoMemorySource::AtiMeminfo },
        { "setting last", { std::nullopt, 0, std::nullopt, 3072 }, 3 * kMiB, VideoMemorySource::Setting },
        // 16 GiB in KiB: the bytes must not wrap in 32 bits.
        { "large sizes", { 16u * 1024u * 1024u, std::nullopt, std::nullopt, std::nullopt }, 16 * 1024 * kMiB,
            VideoMemorySource::MesaQueryRenderer },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VideoMemory memory = chooseVideoMemory(c.readings);
        EXPECT_EQ(memory.bytes, c.bytes);
        EXPECT_EQ(memory.source, c.source);
    }
}

TEST(GpuInfo, WithoutContextGivesAnEmptyRecord)
{
    // The checks below mean nothing if a context is current on this thread, so the test stops here
    // in that case.
    ASSERT_FALSE(GpuInfo::hasCurrentContext());
    const GpuInfo info = GpuInfo::query();
    EXPECT_TRUE(info.vendor.isEmpty());
    EXPECT_TRUE(info.renderer.isEmpty());
    EXPECT_EQ(info.videoMemory.bytes, 0u);
    EXPECT_EQ(info.videoMemory.source, VideoMemorySource::None);
    EXPECT_FALSE(GpuInfo::hasExtension("GL_KHR_debug"));
}

TEST(GpuInfo, ReadsTheDriverOfTheCurrentContext)
{
    // Kept to the end of the test, as the queries below read the context that is current while it
    // lives.
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ASSERT_TRUE(GpuInfo::hasCurrentContext());

    const GpuInfo info = GpuInfo::query();
    EXPECT_TRUE(info.renderer.contains("llvmpipe")) << info.renderer.toStdString();
    EXPECT_TRUE(info.vendor.contains("Mesa")) << info.vendor.toStdString();
    // A GL_VERSION string of desktop OpenGL opens with "major.minor", so its start is compared
    // with the version of the test context.
    EXPECT_TRUE(info.version.startsWith(QString("%1.%2").arg(gl.majorVersion()).arg(gl.minorVersion())))
        << info.version.toStdString();
    EXPECT_FALSE(info.glslVersion.isEmpty());

    // llvmpipe answers GLX_MESA_query_renderer with system memory and none of the vendor queries.
    EXPECT_EQ(info.videoMemory.source, VideoMemorySource::MesaQueryRenderer);
    EXPECT_GT(info.videoMemory.bytes, 0u);
    // The Mesa query counts in whole MiB, so the bytes divide evenly.
    EXPECT_EQ(info.videoMemory.bytes % kMiB, 0u);
    EXPECT_TRUE(info.unifiedMemory);
    EXPECT_TRUE(GpuInfo::hasExtension("GL_KHR_debug"));
    EXPECT_FALSE(GpuInfo::hasExtension("GL_NVX_gpu_memory_info"));
    EXPECT_FALSE(GpuInfo::hasExtension("GL_KHR")); // whole names only
}

} // namespace
} // namespace Qvx::Platform
