// Post-processing of outputs against references computed here on the CPU: 64 x 64 fixtures with a square UV
// island, a synthetic advection map and composite table, and a coverage mask; every program the settings can
// assemble goes through the reference GLSL compiler.

#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDirtyTileGrid.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/tiles/EnginePostProcessRenderer.h"
#include "paintengine/src/tiles/EngineSlopePass.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/OutputPaddingReference.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

using P = PostProcessSettings;
using PaintEngine::Test::mixRgba;
using PaintEngine::Test::PostProcessReference;
using PaintEngine::Test::Rgba;

// Checks the last step that turns a painted image into an output texture: copy or resample, green
// flip, padding, matte, dilation and height to slope. Program tests assemble the pieces for many
// settings and hand them to the external compiler or compare them with expected defines. Drawing
// tests take one of two ways through an output: update() for a client's own texture, resolve() for
// a channel read through a surface reader. The latter need mesh maps, which are made here for one
// square island, so that a CPU reference can predict the pixels from the same tables.
TEST(EnginePostProcessPrograms, EveryFeatureCombinationCompiles)
{
    if (!PaintEngine::Test::haveGlslangValidator()) {
        GTEST_SKIP() << "glslangValidator not installed";
    }
    std::vector<std::pair<std::string, std::string>> stages = EnginePostProcessRenderer::allStageTexts();
    for (uint32_t components : { 1u, 2u, 4u }) {
        // The slope pass is not among the stages listed by the renderer, so its three fragment
        // variants are joined and added by hand.
        std::string text;
        for (const std::string& piece : slopeFragmentPieces(components))
            text += piece;
        stages.emplace_back("frag", text);
    }
    // A lower bound guards the enumeration itself: a list that shrank by mistake would otherwise
    // compile without complaint.
    EXPECT_GE(stages.size(), 500u) << "every combination of the program's features";
    // One compiler run per batch of files: starting the compiler costs more than a compile.
    const QDir dir(testTempDir());
    QStringList paths;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // The extension is what matters in this name: glslangValidator tells the shader stage from
        // .vert or .frag.
        const QString path
            = dir.filePath(QStringLiteral("postprocess%1.%2").arg(i).arg(QString::fromStdString(stages[i].first)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file object ends with each turn of the loop, which flushes and closes the file
        // before the compiler is started below.
        file.write(stages[i].second.data(), qint64(stages[i].second.size()));
        paths << path;
    }
    // Batches of 150; mid() cuts the last one short, so 500 files would go in runs of 150, 150,
    // 150 and 50.
    for (int first = 0; first < paths.size(); first += 150) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/glslangValidator"), paths.mid(first, 150));
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }
}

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
    // The UV tile { 0, 3 } is not the first one, which is what brings in the define for printing
    // indices at the end of the list.
    const std::vector<std::string> f = EnginePostProcessRenderer::fragmentPieces(s, 2, false, { 0, 3 });
    ASSERT_EQ(f.size(), 14u);
    EXPECT_EQ(f[12], "\n") << "not a normal map";
    // Compared slot by slot, since a feature that is off still occupies its place with a bare
    // newline.
    const char* expected[12] = { "#version 330\n#define QVX_SL_330 1 \n", "#define QVX_SL_RG \n", "\n",
        "#define QVX_SL_ALPHAMATTE \n", "#define QVX_SL_PADDINGZERO \n", "\n", "\n", "#define QVX_SL_ADVECTION \n",
        "#define QVX_SL_ADVECTIONCLAMPED \n", "#define QVX_SL_ADVECTIONCLAMPED1 \n", "#define QVX_SL_ONEMINUSG \n",
        "#define QVX_SL_DEBUGPRINTINDICES \n" };
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(f[i], expected[i]) << i;
    // Without dilation the mask coordinate is worked out in the vertex stage again, so slot 3 is
    // filled. In the second call the third argument is true, which fills slot 6, empty above.
    s.dilation = 0;
    EXPECT_EQ(EnginePostProcessRenderer::vertexPieces(s, true)[3], "#define QVX_SL_UV2 \n");
    EXPECT_EQ(EnginePostProcessRenderer::fragmentPieces(s, 4, true, { 0, 0 })[6], "#define QVX_SL_ADVECTIONUVSPACE \n");
}

class EnginePostProcess : public Test::TilePassTest
{
protected:
    // Has to equal IslandMaps::N, because the island's tables are uploaded and compared at this
    // size.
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
        std::vector<uint8_t> out;
        // When there is no image the vector stays empty, and the caller's comparison of size or
        // content fails instead of a null surface being read.
        if (EngineTiledSurface* s = output.surface(); s && s->firstSurface() && s->firstSurface()->hasTexture())
            out = readBytes(s->firstSurface()->texture().texture());
        // The caller of an output keeps ownership of the texture it passed in. It is deleted after
        // the read, so the order would hold even if the output handed back the same texture.
        glDeleteTextures(1, &request.texture.id);
        return out;
    }
};

TEST_F(EnginePostProcess, AFlattenedClientTextureIsCopiedOrHasItsGreenFlipped)
{
    const std::vector<uint8_t> pixels = noise(kSize * kSize * 4, 3);
    // Without any change to make, the copy has to be exact to the byte; the flip below is allowed
    // one step of rounding.
    EXPECT_EQ(run(P { 2 }, pixels), pixels);
    P flip { 2 };
    flip.flipGreen = true;
    std::vector<uint8_t> want = pixels;
    // Starts at byte 1 and moves by 4, so the green of each pixel alone is mirrored: 40 becomes
    // 215.
    for (size_t i = 1; i < want.size(); i += 4)
        want[i] = uint8_t(255 - want[i]);
    const std::vector<uint8_t> got = run(flip, pixels);
    ASSERT_EQ(got.size(), want.size());
    int bad = 0;
    for (size_t i = 0; i < got.size(); ++i)
        bad += std::abs(int(got[i]) - int(want[i])) > 1;
    EXPECT_EQ(bad, 0);
}

TEST_F(EnginePostProcess, AClientTextureIsResampledToTheSizeAsked)
{
    struct Row
    {
        std::array<int32_t, 2> log2Size;
        uint32_t width;
        uint32_t height;
    };
    // Sizes are powers of two: { 7, 4 } is 128 x 16. A negative first exponent keeps the source's
    // size in both directions, so the 5 beside it has no effect. The last row asks for the size
    // the texture already has and still expects a separate texture.
    const Row rows[] = { { { 5, 5 }, 32, 32 }, { { 7, 4 }, 128, 16 }, { { -1, 5 }, 64, 64 }, { { 6, 6 }, 64, 64 } };
    // A flat colour stays itself through any number of octave steps.
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    // Each pixel is (40, 90, 140, 190). Averaging equal pixels changes nothing, so the expected
    // result needs no model of the filter, and the check below can compare with the first pixel
    // wherever it looks.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(40 + 50 * (i % 4));
    for (const Row& r : rows) {
        EngineMaterialOutputRequest request;
        request.texture = makeTexture(kSize, kSize, GL_RGBA8, pixels.data());
        request.log2Size = r.log2Size;
        EngineOutput output(request, P { 1 }, 1);
        EngineTileRendererQueue queue;
        EngineOutputFrameContext frame;
        frame.pool = pool.get();
        frame.queue = &queue;
        output.update(frame);
        ASSERT_NE(output.surface(), nullptr);
        EngineSurface* out = output.surface()->firstSurface();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->texture().desc().width, r.width) << r.log2Size[0];
        EXPECT_EQ(out->texture().desc().height, r.height) << r.log2Size[1];
        EXPECT_NE(out->texture().name(), request.texture.id) << "the output has its own texture";
        const std::vector<uint8_t> px = readBytes(out->texture().texture());
        int bad = 0;
        for (size_t i = 0; i < px.size(); ++i)
            bad += std::abs(int(px[i]) - int(pixels[i % 4])) > 1;
        EXPECT_EQ(bad, 0);
        EXPECT_TRUE(output.fullChange()) << "a single texture is always a full change";
        glDeleteTextures(1, &request.texture.id);
    }
}

TEST_F(EnginePostProcess, UvTilesOtherThanTheFirstPrintTheirIndices)
{
    struct Row
    {
        std::array<int32_t, 2> uvTile;
        std::vector<std::array<int, 4>> marked; // x0, y0, x1, y1 of the printed pixels
    };
    // On 128 x 128 only the last place of the u index falls inside the image: the glyph of "1" is its second
    // column of four, the minus sign the middle row of the place before.
    const Row rows[] = {
        { { 0, 0 }, {} },
        { { 1, 0 }, { { 68, 0, 72, 32 } } },
        { { -1, 0 }, { { 68, 0, 72, 32 }, { 48, 13, 60, 19 } } },
    };
    const int n = 128;
    // Zero input makes the background predictable: the green flip turns (0, 0, 0, 0) into (0, 255,
    // 0, 0), which sets it apart from an image that was not processed.
    const std::vector<uint8_t> zero(size_t(n) * n * 4, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.uvTile[0]);
        EngineMaterialOutputRequest request;
        request.texture = makeTexture(n, n, GL_RGBA8, zero.data());
        request.uvTile = r.uvTile;
        P flip { 2 };
        flip.flipGreen = true;
        EngineOutput output(request, flip, 1);
        EngineTileRendererQueue queue;
        EngineOutputFrameContext frame;
        frame.pool = pool.get();
        frame.queue = &queue;
        output.update(frame);
        glDeleteTextures(1, &request.texture.id);
        ASSERT_NE(output.surface(), nullptr);
        ASSERT_NE(output.surface()->firstSurface(), nullptr);
        const std::vector<uint8_t> px = readBytes(output.surface()->firstSurface()->texture().texture());
        int bad = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // A pixel counts as printed when it lies in at least one rectangle; for tile { 0,
                // 0 } the list is empty and the whole image must be background.
                bool inMark = false;
                for (const auto& m : r.marked)
                    inMark = inMark || (x >= m[0] && y >= m[1] && x < m[2] && y < m[3]);
                const std::array<int, 4> want
                    = inMark ? std::array<int, 4> { 153, 255, 0, 255 } : std::array<int, 4> { 0, 255, 0, 0 };
                for (int c = 0; c < 4; ++c)
                    bad += std::abs(int(px[(size_t(y) * n + size_t(x)) * 4 + size_t(c)]) - want[size_t(c)]) > 1;
            }
        EXPECT_EQ(bad, 0);
    }
}

// A 64 x 64 texture set with one square island of triangle texels [16, 48)^2, its one-texel ring of edge
// texels (each with a composite entry at its own place in the table) and outside texels pointing to the
// nearest ring texel; the coverage mask is the island.
struct IslandMaps
{
    // Builds the two tables and the mask that the passes read, and answers the same questions on
    // the CPU, so that the GPU and the reference work from one description.
    static constexpr int N = 64;
    static constexpr int kLow = 16;
    static constexpr int kHigh = 48; // exclusive

    enum Kind
    {
        Triangle,
        Edge,
        Outside,
    };
    // Four source positions and three weights for nested mixing: the last two taps are mixed by
    // w[2], that result with tap 1 by w[1], and that with tap 0 by w[0].
    struct Taps
    {
        int x[4];
        int y[4];
        float w[3];
    };

    IslandMaps()
    {
        adv.resize(size_t(N) * N * 2);
        table.resize(size_t(N) * N * 4);
        mask.resize(size_t(N) * N);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const size_t i = size_t(y) * N + size_t(x);
                const Kind k = kind(x, y);
                // The high bit of an advection pair tells the cases apart: set in the second value
                // for a triangle texel, in the first for an edge texel, and in neither for an
                // outside texel.
                if (k == Triangle) {
                    adv[i * 2] = 0;
                    adv[i * 2 + 1] = 0x8000;
                    mask[i] = 255;
                } else if (k == Edge) {
                    // An edge texel points to its own position, where its entry in the composite
                    // table lies.
                    adv[i * 2] = uint16_t(0x8000 | x);
                    adv[i * 2 + 1] = uint16_t(y);
                    const Taps t = taps(x, y);
                    // The weights are 10, 8 and 6 bits wide, 24 in all, which is what four words
                    // have left over when two 13-bit coordinates take 26 bits of each. The
                    // formulas merely vary the weights from texel to texel; taps() repeats them
                    // and must be changed together with these.
                    const uint32_t W0 = uint32_t(x * 7 + y * 3) % 1024, W1 = uint32_t(x * 5 + y) % 256,
                                   W2 = uint32_t(x + y * 11) % 64;
                    auto pos = [&](int k) { return uint32_t(t.x[k]) | uint32_t(t.y[k]) << 13; };
                    // The low six bits of W0 sit above the first position. Texel (15, 20) has W0 =
                    // 165, which is split into 37 here and 2 in the next word.
                    table[i * 4] = pos(0) | (W0 & 63u) << 26;
                    // Four upper bits of W0 at bit 26, then the two lowest of W1 at bit 30; for
                    // (15, 20) W1 is 95, giving 3 here and 23 in the third word.
                    table[i * 4 + 1] = pos(1) | ((W0 >> 6) & 15u) << 26 | (W1 & 3u) << 30;
                    table[i * 4 + 2] = pos(2) | (W1 >> 2) << 26;
                    table[i * 4 + 3] = pos(3) | W2 << 26;
                } else {
                    // Clamping to 15..48 yields the nearest ring texel: (5, 60) points to (15,
                    // 48). The high bits stay clear.
                    adv[i * 2] = uint16_t(std::clamp(x, kLow - 1, kHigh));
                    adv[i * 2 + 1] = uint16_t(std::clamp(y, kLow - 1, kHigh));
                }
            }
    }
    static Kind kind(int x, int y)
    {
        // The island is tested first because the square of the next test contains it; what is left
        // over there is the ring.
        if (x >= kLow && x < kHigh && y >= kLow && y < kHigh)
            return Triangle;
        if (x >= kLow - 1 && x <= kHigh && y >= kLow - 1 && y <= kHigh)
            return Edge;
        return Outside;
    }
    // The taps of a ring texel: the nearest island texel, then one, two and three texels further in; the weights
    // from the integers packed above.
    static Taps taps(int x, int y)
    {
        Taps t {};
        // Steps towards the island, or 0 where the coordinate already lies within it, so a corner
        // of the ring moves diagonally.
        const int dx = x < kLow ? 1 : (x >= kHigh ? -1 : 0);
        const int dy = y < kLow ? 1 : (y >= kHigh ? -1 : 0);
        for (int k = 0; k < 4; ++k) {
            // Texel (48, 20) gets x = 47, 46, 45, 44 at y = 20, and the corner (15, 15) gets (16,
            // 16) to (19, 19).
            t.x[k] = std::clamp(x, kLow, kHigh - 1) + k * dx;
            t.y[k] = std::clamp(y, kLow, kHigh - 1) + k * dy;
        }
        // Turns the packed integers into weights with the ranges 1/4 to 1, 1/3 to 1 and 1/2 to 1.
        // At the lower ends the nested mix gives each of the four taps a quarter: 1/4, then 3/4 *
        // 1/3, then 1/2 * 1/2 for both of the last.
        t.w[0] = float(uint32_t(x * 7 + y * 3) % 1024) / 1364.f + 0.25f;
        t.w[1] = float(uint32_t(x * 5 + y) % 256) * 2.f / 765.f + 1.f / 3.f;
        t.w[2] = float(uint32_t(x + y * 11) % 64) / 126.f + 0.5f;
        return t;
    }
    bool triangle(int x, int y) const { return kind(x, y) == Triangle; }
    // The raw table value with its flag bit: for an edge texel this is 0x8000 + x, not a plain
    // coordinate.
    int advX(int x, int y) const { return adv[(size_t(y) * N + size_t(x)) * 2]; }
    int advY(int x, int y) const { return adv[(size_t(y) * N + size_t(x)) * 2 + 1]; }

    std::vector<uint16_t> adv;
    std::vector<uint32_t> table;
    std::vector<uint8_t> mask;
};

using Reference = PostProcessReference<IslandMaps>;

class EnginePostProcessIsland : public EnginePostProcess
{
protected:
    void SetUp() override
    {
        // The base class comes first, as the uploads below use what it sets up. A fatal failure
        // inside it merely returns from that function, so it has to be asked for here before going
        // on.
        EnginePostProcess::SetUp();
        if (HasFatalFailure())
            return;
        maps.first = surfaceWith(kSize, kSize, GL_RG16UI, islands.adv.data());
        maps.second = surfaceWith(kSize, kSize, GL_RGBA32UI, islands.table.data());
        mask = surfaceWith(kSize, kSize, GL_R8, islands.mask.data());
    }
    void TearDown() override
    {
        // Drops the surfaces before the base class tears down what they were made with.
        maps = {};
        mask = {};
        EnginePostProcess::TearDown();
    }

    // The source read through `source`, resolved with the settings (kind 4 with a whole-tile dirty grid when
    // `tiled`), read back as RGBA bytes.
    std::vector<uint8_t> resolve(const P& settings, EngineTiledSurface& source, int32_t channelType, int paddingMode,
        bool tiled, OglUtils::OglTextureDesc* resultDesc = nullptr)
    {
        EngineChannelOutputRequest request;
        request.channelType = channelType;
        EngineOutput output(request, settings, 1);
        EngineTileRendererQueue queue;
        EngineOutputFrameContext frame;
        frame.pool = pool.get();
        frame.queue = &queue;
        frame.meshMaps = &maps;
        frame.coverageMask = mask.get();
        frame.paddingMode = paddingMode;
        // One tile as large as the image, marked dirty, so the tiled way has to produce the same
        // full image as the untiled one.
        EngineDirtyTileGrid grid(EngineDirtyTileLayout { 1, 1, kSize, kSize });
        grid.markAll();
        {
            // The reader lives just for the resolve and is gone before the result is examined.
            EngineSurfaceReader reader(&source);
            output.resolve(frame, reader, tiled ? &grid : nullptr);
        }
        // Reports a missing surface or texture as a failure and returns no pixels, so nothing is
        // read through a null pointer.
        EngineSurface* out = output.surface() ? output.surface()->firstSurface() : nullptr;
        if (!out || !out->hasTexture()) {
            ADD_FAILURE() << "no image";
            return {};
        }
        EXPECT_EQ(out->bounds(), EngineRect::make(0, 0, kSize, kSize));
        if (resultDesc)
            *resultDesc = out->texture().desc();
        return readBytes(out->texture().texture());
    }
    std::string compare(const std::vector<uint8_t>& got, const Reference& ref, const P& s) const
    {
        // An empty string means that got and the reference agree; otherwise the text describes the
        // mismatch and the test prints it.
        return PaintEngine::Test::referenceMismatch(got, ref, s);
    }

    IslandMaps islands;
    EngineMeshMaps maps;
    EngineSurfaceRef mask;
};

TEST_F(EnginePostProcessIsland, PaddingMatteDilationAndGreenFlipMatchTheReference)
{
    const std::vector<uint8_t> pixels = noise(size_t(kSize) * kSize * 4, 21);
    for (const PaintEngine::Test::PaddingCase& r : PaintEngine::Test::paddingCases()) {
        SCOPED_TRACE(r.name);
        EngineTiledSurface source(pool.get(), makeTexture(kSize, kSize, GL_RGBA8, pixels.data()));
        Reference ref { islands, pixels };
        // The reference has to be told what the output works out for itself: channel 0x400000 is
        // treated as a normal map and uses UV space whatever the padding mode, other channels do
        // so when the mode is 0.
        ref.uvSpace = r.channel == 0x400000 || r.paddingMode == 0;
        ref.normalMap = r.channel == 0x400000;
        // The background depends on the channel, so it is looked up for each case instead of being
        // written into the table.
        ref.back = channelDefaultColor(r.channel);
        const std::vector<uint8_t> got = resolve(r.settings, source, r.channel, r.paddingMode, false);
        EXPECT_EQ(compare(got, ref, r.settings), "");
    }
}

TEST_F(EnginePostProcessIsland, ATiledPassLeavesOutTapsBeyondTheSourceTile)
{
    // The source tile holds only x < 46: ring texels on the right mix the taps left inside it, or fall back to
    // a triangle neighbour when none is.
    const std::vector<uint8_t> pixels = noise(size_t(kSize) * kSize * 4, 8);
    // Rows of 46 pixels copied out of rows of 64, so that the tile and the reference hold the same
    // values for x < 46.
    std::vector<uint8_t> cropped(size_t(46) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(&cropped[size_t(y) * 46 * 4], &pixels[size_t(y) * kSize * 4], 46 * 4);
    // The fourth value is the dilation: -1 is unlimited, 3 a bounded one that runs together with
    // an alpha mode and a padding fill.
    for (const P& s : { P { 4, 0, 0, -1 }, P { 4, 1, 2, 3 } }) {
        EngineTiledSurface source(pool.get(), kTileGridMode, OglUtils::OglTextureDesc { kSize, kSize, 0, GL_RGBA8 });
        ASSERT_EQ(source.grid().columns, 1);
        // The tile is narrower than the 64 x 64 cell it sits in. Ring texel (48, 20) has taps at x
        // = 47 to 44 and keeps the last two; (46, 15) has its four taps at x = 46 and loses them
        // all.
        source.tileAt(0, 0) = surfaceWith(46, kSize, GL_RGBA8, cropped.data(), 0, { 0, 0 }, true);
        Reference ref { islands, pixels };
        // Gives the reference the same limit, so it leaves out the same taps.
        ref.roi = { 0, 0, 46, kSize };
        const std::vector<uint8_t> got = resolve(s, source, 1, 1, true);
        EXPECT_EQ(compare(got, ref, s), "") << s.dilation;
    }
}

TEST_F(EnginePostProcessIsland, APackedSourceTileIsReadThroughItsLayout)
{
    // Blocks of zero, one, a value and noise, packed: the tiled pass reads the packed layout in the vertex
    // stage, and restores the tile to a plain texture for the per-fragment reads of dilation.
    const PaintEngine::Test::TileContent content
        = PaintEngine::Test::randomTile(kSize, kSize, 4, EngineRect::make(0, 0, kSize, kSize), 12);
    struct Row
    {
        const char* name;
        P settings;
        bool withMask;
    };
    const Row rows[] = {
        { "green flip", { 4, 0, 0, 0, false, true }, true },
        { "zero padding without a coverage mask keeps everything", { 4, 0, 2 }, false },
        { "matte", { 4, 2, 0 }, true },
        { "unlimited dilation", { 4, 0, 0, -1 }, true },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EngineTiledSurface source(pool.get(), kTileGridMode, OglUtils::OglTextureDesc { kSize, kSize, 0, GL_RGBA8 });
        source.tileAt(0, 0) = packedTile(content, GL_RGBA8);
        ASSERT_TRUE(source.tileAt(0, 0));
        ASSERT_TRUE(source.tileAt(0, 0)->isPacked());
        // resolve() takes the mask from the fixture's member, so a row without a mask clears it
        // for the call and puts it back for the next row.
        EngineSurfaceRef keptMask = mask;
        if (!r.withMask)
            mask = {};
        Reference ref { islands, content.pixels };
        // A missing mask is modelled as one that covers the whole image: with 255 everywhere no
        // texel counts as padding, and zero padding must leave the content alone.
        std::vector<uint8_t> allCovered(size_t(kSize) * kSize, 255);
        IslandMaps covered = islands;
        covered.mask = allCovered;
        Reference refUncovered { covered, content.pixels };
        const std::vector<uint8_t> got = resolve(r.settings, source, 1, 1, true);
        EXPECT_EQ(compare(got, r.withMask ? ref : refUncovered, r.settings), "");
        mask = keptMask;
    }
}

TEST_F(EnginePostProcessIsland, TheSlopeOfAHeightImageMatchesTheReference)
{
    // Height from a slanted plane with noise, as RGBA8: the matte is the mean of RGB times alpha.
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    const std::vector<uint8_t> jitter = noise(pixels.size(), 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t i = (size_t(y) * kSize + size_t(x)) * 4 + size_t(c);
                // Height rises by 2 per texel in x and 1 in y. The largest sum is 126 + 63 + 15 =
                // 204, so the limit of 255 does not flatten the plane. Alpha varies from 200 to
                // 255, which makes an omitted multiplication visible.
                pixels[i] = c == 3 ? uint8_t(200 + jitter[i] % 56) : uint8_t(std::min(255, x * 2 + y + jitter[i] % 16));
            }
    auto matte = [&](int x, int y) {
        // Outside the image the height is 0.
        if (x < 0 || y < 0 || x >= kSize || y >= kSize)
            return 0.f;
        const size_t i = (size_t(y) * kSize + size_t(x)) * 4;
        return (pixels[i] / 255.f + pixels[i + 1] / 255.f + pixels[i + 2] / 255.f) / 3.f * (pixels[i + 3] / 255.f);
    };
    auto sample = [&](int x, int y) {
        // Ring texels are not read directly: their height is mixed from taps inside the island, as
        // the composite table has it, so the slope at the island's border does not see the noise
        // beyond it.
        if (x >= 0 && y >= 0 && x < kSize && y < kSize && IslandMaps::kind(x, y) == IslandMaps::Edge) {
            const IslandMaps::Taps t = IslandMaps::taps(x, y);
            auto m = [&](int k) { return matte(t.x[k], t.y[k]); };
            // Mixes from the last tap to the first, the order the packed weights are meant for;
            // another order would give the taps other shares.
            const float a = m(3) + (m(2) - m(3)) * t.w[2];
            const float b = a + (m(1) - a) * t.w[1];
            return b + (m(0) - b) * t.w[0];
        }
        return matte(x, y);
    };
    // A client's height texture, so that nothing but the output adapts the settings: alpha and padding work
    // is dropped for a slope.
    P s { 2 };
    s.heightToNormal = true;
    s.alphaMode = P::AlphaMatte;
    s.paddingFill = P::PaddingColor;
    EngineMaterialOutputRequest request;
    request.texture = makeTexture(kSize, kSize, GL_RGBA8, pixels.data());
    request.channelType = 2;
    EngineOutput output(request, s, 1);
    EngineTileRendererQueue queue;
    EngineOutputFrameContext frame;
    frame.pool = pool.get();
    frame.queue = &queue;
    frame.meshMaps = &maps;
    frame.coverageMask = mask.get();
    output.update(frame);
    glDeleteTextures(1, &request.texture.id);
    // The constructor was given a matte and a padding fill, and the output's own copy of the
    // settings has both cleared.
    EXPECT_EQ(output.settings.alphaMode, 0);
    EXPECT_EQ(output.settings.paddingFill, 0);
    ASSERT_NE(output.surface(), nullptr);
    EngineSurface* out = output.surface()->firstSurface();
    ASSERT_NE(out, nullptr);
    // Two signed half floats, since a slope has two components and can be negative.
    EXPECT_EQ(out->texture().desc().internalFormat, GLenum(GL_RG16F));
    const std::vector<float> got = readPixels<float>(out->texture().texture(), GL_RG, GL_FLOAT, 2);
    int bad = 0;
    std::string first;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float want[2] = { 0.f, 0.f };
            // Texels outside the triangles, the ring included, are expected to have slope zero.
            if (IslandMaps::kind(x, y) == IslandMaps::Triangle) {
                const float l = sample(x - 1, y), r = sample(x + 1, y), t = sample(x, y + 1), b = sample(x, y - 1);
                const float lt = sample(x - 1, y + 1), rt = sample(x + 1, y + 1), lb = sample(x - 1, y - 1),
                            rb = sample(x + 1, y - 1);
                // A Sobel difference, with the middle row counted twice, scaled by half the image
                // size. A rise of 0.01 per texel along x gives (2 * -0.02 - 0.02 - 0.02) * 32 =
                // -2.56, so rising height means a negative slope.
                want[0] = (2.f * (l - r) + (lt - rt) + (lb - rb)) * 0.5f * kSize;
                // The same in y, with t the row at y + 1: height rising with y comes out negative
                // as well.
                want[1] = (2.f * (b - t) + (rb - rt) + (lb - lt)) * 0.5f * kSize;
            }
            for (int c = 0; c < 2; ++c) {
                const float g = got[(size_t(y) * kSize + size_t(x)) * 2 + size_t(c)];
                // Relative tolerance for the limited precision of half floats, plus 0.01 for
                // values near zero: at -2.56 about 0.015 is allowed. The counter is raised within
                // the condition, so the text is kept for the first mismatch.
                if (std::abs(g - want[c]) > 0.002f * std::abs(want[c]) + 0.01f && bad++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(g) + " want "
                        + std::to_string(want[c]);
            }
        }
    EXPECT_EQ(bad, 0) << first;
    // The plane rises along x: inside the island the slope's x component is negative.
    EXPECT_LT(got[(size_t(32) * kSize + 32) * 2], 0.f);
}

} // namespace
} // namespace Qvx::PaintEngine
