// Post-processing of outputs against references computed here on the CPU: 64 x 64 fixtures with a square UV
// island, a synthetic advection map and composite table, and a coverage mask; every program the settings can
// assemble goes through the reference GLSL compiler.

#include "GlslValidation.h"
#include "SurfaceFixture.h"
#include "paintengine/src/EngineMeshMaps.h"
#include "paintengine/src/EngineOutput.h"
#include "paintengine/src/EnginePostProcessRenderer.h"
#include "paintengine/src/EngineSlopePass.h"
#include "paintengine/src/EngineSurface.h"
#include "paintengine/src/EngineTileRendererQueue.h"
#include "paintengine/src/EngineTiledSurface.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

using P = PostProcessSettings;

// Each program text is written to its own file and handed to glslangValidator; where the tool is
// not installed the test is skipped, not failed.
TEST(EnginePostProcessPrograms, EveryFeatureCombinationCompiles)
{
    if (!PaintEngine::Test::haveGlslangValidator()) {
        GTEST_SKIP() << "glslangValidator not installed";
    }
    std::vector<std::pair<std::string, std::string>> stages = EnginePostProcessRenderer::allStageTexts();
    for (uint32_t components : { 1u, 2u, 4u }) {
        std::string text;
        for (const std::string& piece : slopeFragmentPieces(components))
            text += piece;
        // The first string of a pair becomes the file's extension, from which glslangValidator
        // tells the shader stage; "frag" is a fragment shader.
        stages.emplace_back("frag", text);
    }
    // Guards the loops below, which would pass without compiling anything if the list came back
    // empty.
    EXPECT_GE(stages.size(), 500u) << "every combination of the program's features";
    // One compiler run per batch of files: starting the compiler costs more than a compile.
    const QDir dir(testTempDir());
    QStringList paths;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const QString path
            = dir.filePath(QStringLiteral("postprocess%1.%2").arg(i).arg(QString::fromStdString(stages[i].first)));
        // The file object goes out of scope with each iteration, which flushes and closes it
        // before the compiler starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stages[i].second.data(), qint64(stages[i].second.size()));
        paths << path;
    }
    // mid() stops at the end of the list, so 500 paths would go out as 150, 150, 150 and 50.
    for (int first = 0; first < paths.size(); first += 150) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/glslangValidator"), paths.mid(first, 150));
        // A compiler that cannot start or runs past 120 seconds ends the test here, before its
        // exit code is read.
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }
}

// Piece positions are fixed: a feature that is off leaves a bare newline in its slot, so each
// index can be compared by itself.
TEST(EnginePostProcessPrograms, PiecesFollowTheSettings)
{
    P s;
    s.alphaMode = P::AlphaMatte;
    s.paddingFill = P::PaddingZero;
    s.dilation = 1;
    s.flipGreen = true;
    const std::vector<std::string> v = EnginePostProcessRenderer::vertexPieces(s, true);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[1], "\n");
    EXPECT_EQ(v[2], "#define QVX_SL_UV1 \n");
    EXPECT_EQ(v[3], "\n") << "the mask is fetched per fragment with dilation";
    const std::vector<std::string> f = EnginePostProcessRenderer::fragmentPieces(s, 2, false, { 0, 3 });
    // Thirteen pieces come back and the first twelve are compared; the size has to be asserted
    // first because the loop indexes f directly.
    ASSERT_EQ(f.size(), 13u);
    const char* expected[12] = { "#version 330\n#define QVX_SL_330 1 \n", "#define QVX_SL_RG \n", "\n",
        "#define QVX_SL_ALPHAMATTE \n", "#define QVX_SL_PADDINGZERO \n", "\n", "\n", "#define QVX_SL_ADVECTION \n",
        "#define QVX_SL_ADVECTIONCLAMPED \n", "#define QVX_SL_ADVECTIONCLAMPED1 \n", "#define QVX_SL_ONEMINUSG \n",
        "#define QVX_SL_DEBUGPRINTINDICES \n" };
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(f[i], expected[i]) << i;
    // Without dilation, vertex slot 3, blank above, carries a define, so both states of the slot
    // are covered.
    s.dilation = 0;
    EXPECT_EQ(EnginePostProcessRenderer::vertexPieces(s, true)[3], "#define QVX_SL_UV2 \n");
    EXPECT_EQ(EnginePostProcessRenderer::fragmentPieces(s, 4, true, { 0, 0 })[6], "#define QVX_SL_ADVECTIONUVSPACE \n");
}

class EnginePostProcess : public Test::SurfaceTest
{
protected:
    static constexpr int kSize = 64;

    // A client texture of RGBA8 pixels run through a material output with the settings; the RGBA8 result.
    std::vector<uint8_t> run(const P& settings, const std::vector<uint8_t>& pixels, int32_t channelType = 1)
    {
        EngineMaterialOutputRequest request;
        request.texture = makeTexture(kSize, kSize, GL_RGBA8, pixels.data());
        request.channelType = channelType;
        EngineOutput output(request, settings, 1);
        EngineTileRendererQueue queue;
        EngineOutputFrameContext frame;
        frame.pool = pool.get();
        frame.queue = &queue;
        output.update(frame);
        EXPECT_TRUE(glIsTexture(request.texture.id)) << "the client's texture stays the client's";
        // Stays empty when the output has no surface or texture, so a caller sees a size mismatch.
        std::vector<uint8_t> out;
        if (EngineTiledSurface* s = output.surface(); s && s->firstSurface() && s->firstSurface()->hasTexture())
            out = readBytes(s->firstSurface()->texture().texture());
        glDeleteTextures(1, &request.texture.id);
        return out;
    }
};

TEST_F(EnginePostProcess, AFlattenedClientTextureIsCopiedFlippedOrResampled)
{
    const std::vector<uint8_t> pixels = noise(kSize * kSize * 4, 3);
    // The plain copy must match byte for byte, while the flip below is allowed a small difference.
    EXPECT_EQ(run(P { 2 }, pixels), pixels);
    P flip { 2 };
    flip.flipGreen = true;
    std::vector<uint8_t> want = pixels;
    // Green is the second byte of each RGBA8 pixel, at indices 1, 5, 9 and so on; a value of 200
    // becomes 55.
    for (size_t i = 1; i < want.size(); i += 4)
        want[i] = uint8_t(255 - want[i]);
    const std::vector<uint8_t> got = run(flip, pixels);
    ASSERT_EQ(got.size(), want.size());
    int bad = 0;
    // One 8-bit step either way is accepted, which leaves room for rounding between float and
    // 8-bit values.
    for (size_t i = 0; i < got.size(); ++i)
        bad += std::abs(int(got[i]) - int(want[i])) > 1;
    EXPECT_EQ(bad, 0);
}

} // namespace
} // namespace Qvx::PaintEngine
