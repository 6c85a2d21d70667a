/*
 * Checks the version, limits and extension flags that the GL layer holds after initializeGl. Tests
 * on the fixture look at a layer already started in this process. Tests that need a first start, a
 * failing start or another driver version run their body in a child process through inChild, which
 * matches the text the child prints to stderr.
 */
#include "GlFixture.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

using namespace Qvx::OglUtils;

namespace {

// Runs `body` in a re-executed copy of this test with the given environment; the child reports through
// its exit code and stderr.
template <typename Body> void inChild(const char* mesaVersion, Body body, const char* expectedOutput)
{
    // The threadsafe style starts the test binary anew rather than only forking, so the child has
    // no GL layer started by earlier tests and its driver sees the variable set below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray saved = qgetenv("MESA_GL_VERSION_OVERRIDE");
    if (mesaVersion)
        qputenv("MESA_GL_VERSION_OVERRIDE", mesaVersion);
    // _Exit skips static destructors and exit handlers, hence the explicit flush. The expected
    // text is a regular expression searched for in the child's stderr.
    EXPECT_EXIT(
        {
            body();
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), expectedOutput);
    // A null array means the variable was not set at all, which differs from set but empty.
    if (saved.isNull())
        qunsetenv("MESA_GL_VERSION_OVERRIDE");
    else
        qputenv("MESA_GL_VERSION_OVERRIDE", saved);
}

void printState()
{
    // Units come last so that an expectation can stop before them, as the 3.2 case does.
    std::fprintf(stderr, "gl=%d glsl=%d unpack=%lld pack=%lld units=%d\n", glVersion(), glslVersion(),
        static_cast<long long>(unpackAlignment()), static_cast<long long>(packAlignment()), maxTextureImageUnits());
}

} // namespace

using GlStartTest = Qvx::OglTest::GlTest;

TEST_F(GlStartTest, ReadsVersionLimitsAndRealExtensionsOfLlvmpipe)
{
    // Versions are held as major * 100 + minor * 10, so 4.5 reads 450.
    EXPECT_EQ(glVersion(), 450);
    EXPECT_EQ(glslVersion(), 450);
    EXPECT_TRUE(hasComputeShaders());
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    EXPECT_EQ(maxTextureImageUnits(), units);
    EXPECT_EQ(packAlignment(), 4);
    EXPECT_EQ(unpackAlignment(), 4);
    EXPECT_TRUE(hasCurrentContext());

    // llvmpipe has neither; GLEW's flags are not what decides.
    EXPECT_FALSE(hasBindlessTextures());
    EXPECT_FALSE(glCapabilities().sparseTexture);
    EXPECT_FALSE(glCapabilities().amdDebugOutput);
    EXPECT_FALSE(hasGlExtension("GL_ARB_bindless_texture"));

    EXPECT_TRUE(glCapabilities().directStateAccess);
    EXPECT_TRUE(glCapabilities().computeShader);
    EXPECT_TRUE(glCapabilities().khrDebug);
    EXPECT_TRUE(glCapabilities().bufferStorage);
    EXPECT_TRUE(glCapabilities().invalidateTexImage);
    EXPECT_TRUE(hasGlExtension("GL_KHR_debug"));
}

TEST_F(GlStartTest, SecondStartReadsNothingAgain)
{
    // Limits changed behind the started layer are not read again.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    // Both alignments now differ from 4, so a second reading would show in the checks below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    EXPECT_TRUE(initializeGl());
    EXPECT_EQ(packAlignment(), 4);
    EXPECT_EQ(unpackAlignment(), 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST(GlStart, NoCurrentContext)
{
    EXPECT_FALSE(hasCurrentContext());
}

TEST(GlStartChild, FailedGlewStartKeepsDefaultsAndLogsTheReason)
{
    inChild(
        nullptr,
        [] {
            // The capture must exist before the start, or the logged reason would be missed.
            Qvx::OglTest::GlLogCapture log;
            // No context is current: glewInit cannot read a version.
            const bool ok = initializeGl();
            std::fprintf(stderr, "ok=%d ", int(ok));
            printState();
            for (const auto& line : log.lines)
                std::fprintf(stderr, "severity=%d %s\n", line.first, line.second.c_str());
        },
        "ok=0 gl=110 glsl=0 unpack=4 pack=4 units=16\nseverity=2 GLEW initialization failed: 'Missing GL version'");
}

TEST(GlStartChild, ErrorLeftByTheDriverStartIsReportedAndIgnored)
{
    inChild(
        nullptr,
        [] {
            Qvx::GlTestContext gl;
            Qvx::OglTest::GlLogCapture log;
            // glEnable is a GL 1.1 function, callable before GLEW has loaded anything.
            // GL_INVALID_ENUM is 1280 in decimal, the number expected in the log line.
            glEnable(0xFFFF); // GL_INVALID_ENUM, still pending when the layer starts
            const bool ok = initializeGl();
            std::fprintf(stderr, "ok=%d gl=%d\n", int(ok), glVersion());
            for (const auto& line : log.lines)
                std::fprintf(stderr, "severity=%d %s\n", line.first, line.second.c_str());
        },
        "ok=1 gl=450\nseverity=1 GLEW init generate an OpenGL error\\(1280\\)");
}

TEST(GlStartChild, OldVersionsFollowTheLadder)
{
    const struct
    {
        const char* driver;
        int major, minor;
        const char* expected;
    } cases[] = {
        // The limits are read on the ladder's versions...
        { "3.2", 3, 2, "ok=1 gl=320 glsl=150 unpack=4 pack=1" },
        // ...and below 2.1 everything keeps its default.
        { "2.0", 2, 0, "ok=1 gl=110 glsl=0 unpack=4 pack=4 units=16" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        inChild(
            c.driver,
            [&c] {
                Qvx::GlTestContext gl(c.major, c.minor);
                // The child still exits with 0 here; the case fails because the printed text does
                // not match.
                if (!gl.isValid()) {
                    std::fprintf(stderr, "no context: %s\n", qPrintable(gl.error()));
                    return;
                }
                // GL's own default is 4, the same as the layer's. With 1 set, pack=1 proves that
                // the limit was read, and pack=4 in the 2.0 case that it was not.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                const bool ok = initializeGl();
                std::fprintf(stderr, "ok=%d ", int(ok));
                printState();
            },
            c.expected);
    }
}
