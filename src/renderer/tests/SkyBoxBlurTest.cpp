// The environment blur drawn for real and read back level by level, against the numpy version of the same passes
// in tests/data/blur_reference.py.

#include "renderer/src/SkyBoxBlur.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/ScreenQuad.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

// Fixture that gives a test a current GL context and the per-context data the blur works with.
// SetUp has to load the GL functions before it builds the context data, and its ASSERTs end the
// test early when no context can be made.
class SkyBoxBlurTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
    }
    void TearDown() override
    {
        // Released here because the GL context is still current: gl is destroyed with the fixture,
        // after TearDown.
        OGLHelpers::releaseScreenQuad();
        context.reset();
    }

    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
};

// Peak signal to noise ratio in decibels over red, green and blue, with the peak taken from the
// reference. For a peak of 7, a result of 40 dB means a root mean square error of 0.07, one
// percent of the peak.
double psnr(const std::vector<float>& got, const std::vector<float>& want)
{
    double peak = 0.0, error = 0.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (i % 4 == 3)
            continue; // alpha is 1 on both sides
        peak = std::max(peak, double(want[i]));
        error += (double(got[i]) - want[i]) * (double(got[i]) - want[i]);
        ++n;
    }
    // Identical images would divide by zero, so they get a value far above the threshold used
    // below.
    return error == 0.0 ? 1000.0 : 10.0 * std::log10(peak * peak / (error / double(n)));
}

// The blurred panorama of one size against the numpy passes, level by level.
void expectLevelsMatchNumpy(OglUtils::OglContextData& context, std::uint32_t w, std::uint32_t h)
{
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    // Bands, a gradient and a few bright squares, some at the poles and across the seam.
    std::vector<float> pixels(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            float* p = &pixels[(std::size_t(y) * w + x) * 4];
            // At 256 x 128 the first term lights columns 0-15, 80-95, 160-175 and 240-255 of rows
            // 16-31, 64-79 and 112-127; the last term lights the five rightmost columns.
            const bool spot = ((x / 16) % 5 == 0 && (y / 16) % 3 == 1) || (y < 4 && x < 40) || x + 6 > w;
            p[0] = 0.5f + 0.5f * std::sin(float(x) / 7.0f) + (spot ? 6.0f : 0.0f);
            p[1] = float(y) / float(h);
            p[2] = spot ? 3.0f : 0.1f;
            p[3] = 1.0f;
        }
    OglUtils::OglTextureDesc desc { w, h, 0, GL_RGBA32F };
    const auto input
        = OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(desc, pixels.data(), GL_RGBA));

    SkyBoxBlur blur(&context);
    ASSERT_TRUE(blur.isValid());
    const OGLHelpers::SharedTexture result = blur.blur(input);
    ASSERT_TRUE(result);
    ASSERT_NE(result.data(), input.data());
    EXPECT_TRUE(result->desc().hasMipmaps());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const QDir dir(testTempDir());
    QFile env(dir.filePath("blur_env.bin"));
    // The script gets the raw 32-bit RGBA floats without a header, so width and height go on its
    // command line. Closing the file flushes it before Python starts.
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    env.write(reinterpret_cast<const char*>(pixels.data()), qint64(pixels.size() * 4));
    env.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/blur_reference.py"), env.fileName(), QString::number(w),
            QString::number(h), dir.path() });
    ASSERT_TRUE(python.waitForFinished(300000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    const std::uint32_t levels = SkyBoxBlur::renderedLevelCount(w, h);
    glBindTexture(GL_TEXTURE_2D, result->id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (std::uint32_t i = 0; i < levels; ++i) {
        // Level sizes round down and stop at 1: a height of 45 gives 45, 22, 11, 5, 2, 1.
        const std::uint32_t lw = std::max(1u, w >> i), lh = std::max(1u, h >> i);
        std::vector<float> got(std::size_t(lw) * lh * 4);
        glGetTexImage(GL_TEXTURE_2D, GLint(i), GL_RGBA, GL_FLOAT, got.data());
        QFile file(dir.filePath(QStringLiteral("level_%1.bin").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // This has to stop the test on a mismatch, since the reference vector below is built from
        // got.size() floats of these bytes and would read past a shorter file.
        ASSERT_EQ(std::size_t(bytes.size()), got.size() * 4) << i;
        const std::vector<float> want(reinterpret_cast<const float*>(bytes.constData()),
            reinterpret_cast<const float*>(bytes.constData()) + got.size());
        EXPECT_GE(psnr(got, want), 40.0) << "level " << i;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(SkyBoxBlurTest, EveryLevelMatchesTheNumpyPasses)
{
    // execute() returns a negative number when the interpreter can't be started, so a machine
    // without Python skips the test as well.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral("import numpy") })
        != 0)
        GTEST_SKIP() << "no numpy";
    ASSERT_EQ(SkyBoxBlur::renderedLevelCount(256, 128), 8u);
    // Even heights down to one row; odd heights, whose halved sources fall between the target's rows; a panorama
    // more than twice as tall as wide, whose last levels are one texel wide.
    const std::uint32_t sizes[][2] = { { 256, 128 }, { 96, 45 }, { 16, 70 } };
    for (const auto& size : sizes)
        expectLevelsMatchNumpy(*context, size[0], size[1]);
}

// Plain arithmetic, so no fixture and no GL context.
TEST(SkyBoxBlurSizes, LevelsSourceHeightsAndRowSumJobs)
{
    // The expected count is one below the full mip chain: 2048 x 1024 has 12 levels down to 1 x 1,
    // of which 11 are expected.
    EXPECT_EQ(SkyBoxBlur::renderedLevelCount(2048, 1024), 11u);
    EXPECT_EQ(SkyBoxBlur::renderedLevelCount(512, 512), 9u);
    EXPECT_EQ(SkyBoxBlur::renderedLevelCount(1, 1), 0u);
    EXPECT_EQ(SkyBoxBlur::renderedLevelCount(0, 0), 0u);
    EXPECT_EQ(SkyBoxBlur::sourceHeights(512, 512), (std::vector<std::uint32_t> { 512, 256, 128, 64, 32, 16, 8, 4, 2 }));
    // Source heights round up when halved (5, 3, 2, 1), unlike the mip heights 5, 2, 1, 1.
    EXPECT_EQ(SkyBoxBlur::sourceHeights(16, 5), (std::vector<std::uint32_t> { 5, 3, 2, 1 }));
    EXPECT_EQ(SkyBoxBlur::rowSumJobCount(255), 0u);
    EXPECT_EQ(SkyBoxBlur::rowSumJobCount(256), 2u);
    EXPECT_EQ(SkyBoxBlur::rowSumJobCount(1024), 8u);
    // The expected counts are the height over 128, rounded up, from 256 rows on: 300 / 128 = 2.34
    // gives 3, while 255 rows give none.
    EXPECT_EQ(SkyBoxBlur::rowSumJobCount(300), 3u);
}

} // namespace
} // namespace Qvx
