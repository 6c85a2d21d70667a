// Tile renderers over real node outputs: the blend node against a numpy model of its equations, the uniform
// node's one shared surface, the output writer's copy on write, and how programs are assembled and shared.
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineDagNodeUniform.h"
#include "paintengine/src/tiles/EngineTileCopier.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"
#include "paintengine/src/tiles/EngineTileShaderLibrary.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::TilePassTest;
using Testing::TestGraph;
using Testing::TestNode;

// The tile side is 1 << 4 = 16 and kPixels is 16 * 16. The helpers below also write 16 out as a
// literal for texture sizes and bounds, so the size can't be changed here alone.
constexpr int32_t kSizeLog2 = 4; // one tile of 16 x 16
constexpr uint32_t kPixels = 256;

// A pixel format as the tests need it: the internal format makes the texture, the client format
// uploads floats to it, and components gives the stride of a value array. The name labels failures
// and also goes into test names and a file name.
struct Format
{
    GLenum internalFormat;
    GLenum format;
    uint32_t components;
    const char* name;
};
// The tests pick entries by index (0, 2 and 3 by literal, all four through the test parameter), so
// reordering or inserting entries changes what they cover.
const Format kFormats[] = {
    { GL_RGBA8, GL_RGBA, 4, "RGBA8" },
    { GL_RGBA16F, GL_RGBA, 4, "RGBA16F" },
    { GL_RG8, GL_RG, 2, "RG8" },
    { GL_R8, GL_RED, 1, "R8" },
};

// Pixels as the program samples them: missing components 0, a missing alpha 1.
std::vector<float> sampled(const std::vector<float>& stored, uint32_t components)
{
    // Starting from zeros gives the missing components their value. A two-component pixel stored
    // as (0.2, 0.6) comes out as (0.2, 0.6, 0, 1).
    std::vector<float> v(kPixels * 4, 0.0f);
    for (uint32_t i = 0; i < kPixels; ++i) {
        for (uint32_t c = 0; c < components; ++c)
            v[i * 4 + c] = stored[i * components + c];
        // With four components the stored alpha has already been copied and must stay as it is.
        if (components < 4)
            v[i * 4 + 3] = 1.0f;
    }
    return v;
}

// Fixture shared by all tests here. It builds one-tile outputs directly, hands them to nodes as if
// they had been rendered, and reads results back as floats, so a renderer can be run without
// rendering its inputs.
class EngineTileRendererTest : public TilePassTest
{
protected:
    // A plain 16 x 16 tile holding `values` (components per pixel as the format has).
    EngineSurfaceRef tileOf(const Format& f, const std::vector<float>& values)
    {
        OglUtils::OglTextureDesc desc = descOf(16, 16, f.internalFormat);
        const OglUtils::OglTexture t = context->acquireTexture(desc);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // GL converts the floats to the texture's own format. On 8 bits 0.5 would be rounded to a
        // step of 1/255, which is why randomValues keeps to values the format can hold.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, f.format, GL_FLOAT, values.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // 4 is GL's default alignment; putting it back keeps later uploads from depending on this
        // helper.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        EngineSurfaceRef s = pool->createSurface();
        // The texture is not released here, because the returned surface goes on using it.
        s->reset(t, { 0, 0 }, { 16, 16 }, false);
        return s;
    }
    // Makes a node look already rendered: a grid surface with a single tile at (0, 0) becomes its
    // cache. Call it after BlendGraph::plan(), since planning may drop an output whose format
    // differs from the frame's.
    void giveOutput(EngineDagNodeBase& node, const Format& f, const std::vector<float>& values)
    {
        EngineTiledSurface out(pool.get(), kTileGridMode, descOf(16, 16, f.internalFormat));
        out.tileAt(0, 0) = tileOf(f, values);
        node.setCache(out);
        node.setContentMask(4); // changed in part: the frame keeps the output it reads
    }
    // The whole 16 x 16 tile of a plain surface, 4 floats a pixel.
    std::vector<float> readTile(EngineSurface& s)
    {
        // Sized for four floats a pixel whatever the format, as glGetTexImage is asked for
        // GL_RGBA. It fills missing colour components with 0 and a missing alpha with 1, the same
        // layout sampled() gives. The call writes the whole level, so the texture has to be 16 x
        // 16, which the bounds check stands for.
        std::vector<float> v(kPixels * 4, 0.0f);
        EXPECT_TRUE(s.isResident());
        EXPECT_EQ(s.bounds(), EngineRect::make(0, 0, 16, 16));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, s.texture().name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, v.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return v;
    }
    static std::vector<float> randomValues(const Format& f, uint32_t seed)
    {
        // The generator is seeded by the caller, so a failing case draws the same pixels on the
        // next run.
        std::mt19937 rng(seed);
        std::vector<float> v(kPixels * f.components);
        // The divisor follows the storage: k / 255 is a step of an 8-bit format, while k / 256
        // needs only eight significant bits and so fits a half float exactly.
        const bool half = f.internalFormat == GL_RGBA16F;
        for (float& x : v) {
            // Exactly representable in the format; some exact zeros and ones.
            const uint32_t k = rng() % 270;
            // k runs from 0 to 269. Values up to 255 become a fraction, and the 14 above that
            // become exact ends of the range: 256 gives 0 and 257 gives 1. On half float these are
            // the sole source of 1, since 255 / 256 falls short of it.
            x = k >= 256 ? (k % 2 ? 1.0f : 0.0f) : (half ? float(k) / 256.0f : float(k) / 255.0f);
        }
        return v;
    }
    // Builds what a renderer or output writer is constructed from, for a frame of one 16 x 16
    // tile. The job pointer is read at the time of the call, so a blend graph must be planned
    // first. A test wanting another frame size overwrites the two logarithms afterwards.
    EngineTileRendererContext contextFor(EngineDagNodeBase& node, const Format& f)
    {
        EngineTileRendererContext c;
        c.renderContext = context.get();
        c.pool = pool.get();
        c.node = &node;
        c.job = node.job();
        c.widthLog2 = kSizeLog2;
        c.heightLog2 = kSizeLog2;
        c.format = OglUtils::internalFormatInfo(f.internalFormat);
        return c;
    }
};

// One blend node over producers of background, source and (optionally) mask, planned as one frame.
struct BlendGraph
{
    // Input 0 is the background, 1 the source and 2 the mask. Without a mask input 2 stays
    // unconnected, which is a different case from a connected mask that has no output.
    BlendGraph(const EngineBlending& b, bool withMask)
        : blend(&g.owner, 0, b)
    {
        blend.input(0).connect(d.get());
        blend.input(1).connect(s.get());
        if (withMask)
            blend.input(2).connect(m.get());
    }
    // Gives the blend and the producers it reaches their jobs, which the renderers then work on.
    // The connections have to settle before the jobs are ordered. The resulting order is not used,
    // as the tests run the blend's renderer themselves.
    void plan()
    {
        g.settle();
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream({ &blend }, jobs, order);
        for (TestNode* n : { d.get(), s.get(), m.get() })
            if (n->job()) {
                // Each producer that got a job is set to a single expected reader, and the
                // per-tile reads are then reset to go with that count. The reuse test raises the
                // count to 2 in the same order of steps.
                n->job()->readerCount = 1;
                n->job()->resetTileReads();
            }
    }
    // Declaration order matters. The producers and the blend are built from g, so g comes first,
    // and blend comes after d, s and m so that it is destroyed before the producers connected to
    // it.
    TestGraph g;
    std::unique_ptr<TestNode> d = g.node(0x18);
    std::unique_ptr<TestNode> s = g.node(0x18);
    std::unique_ptr<TestNode> m = g.node(0x18);
    EngineDagNodeBlend blend;
    EngineDagFrameJobs jobs { 1, { kSizeLog2, kSizeLog2, nullptr, 0 } };
};

// Appends one record in the machine's byte order: eight int32 values, opacity and matte as floats,
// then the arrays without any separator or length. With four arrays of 256 RGBA pixels a record
// takes 32 + 8 + 4 * 4096 = 16424 bytes. The layout must stay in step with the script that reads
// it.
void appendCase(QByteArray& out, const std::array<int32_t, 8>& head, float opacity, float matte,
    const std::vector<std::vector<float>>& arrays)
{
    out.append(reinterpret_cast<const char*>(head.data()), int(sizeof(int32_t) * 8));
    const float f[2] = { opacity, matte };
    out.append(reinterpret_cast<const char*>(f), int(sizeof f));
    for (const std::vector<float>& a : arrays)
        out.append(reinterpret_cast<const char*>(a.data()), int(a.size() * sizeof(float)));
}

// The parameter is an index into kFormats, so each format is a test of its own with its own case
// file.
class BlendModelTest : public EngineTileRendererTest, public ::testing::WithParamInterface<int>
{
};

// Every mode on the format, without a mask, with a one-component mask and with a coverage mask, drawn by
// the node's renderer and compared with a numpy model of the equations (1/255 on 8 bits, 1e-3 on half float).
TEST_P(BlendModelTest, EveryModeMatchesTheModel)
{
    const Format& f = kFormats[GetParam()];
    const bool half = f.internalFormat == GL_RGBA16F;
    const Format maskR { GL_R8, GL_RED, 1, "R8" };
    const Format maskRG { GL_RG8, GL_RG, 2, "RG8" };
    QByteArray cases;
    // All 32 modes with three mask kinds give 96 records per format. They are gathered in one
    // buffer so that the Python process is started once per format and not once per case.
    for (uint32_t mode = 0; mode < 32; ++mode) {
        for (int maskKind = 0; maskKind < 3; ++maskKind) {
            SCOPED_TRACE(testing::Message() << f.name << " mode " << mode << " mask " << maskKind);
            // Keeps the random arrays of all cases apart. Each case uses seed, seed + 1 and seed +
            // 2, modes are 7 apart, and the largest mode offset, 31 * 7 + 2 = 219, stays below the
            // 1000 between mask kinds. Mode 3 with mask kind 2 on format 1 uses 102021 to 102023.
            const uint32_t seed = mode * 7 + uint32_t(maskKind) * 1000 + uint32_t(GetParam()) * 100000;
            // Opacity below 1 is tried together with the one-component mask; the other two kinds
            // run at full opacity. Both values go into the record, so the model follows.
            const float opacity = maskKind == 1 ? 0.75f : 1.0f;
            const float matte = 0.25f;
            BlendGraph bg({ mode, opacity }, maskKind != 0);
            bg.blend.setMaskMatte(matte);
            const std::vector<float> dv = randomValues(f, seed);
            const std::vector<float> sv = randomValues(f, seed + 1);
            const Format& mf = maskKind == 2 ? maskRG : maskR;
            const std::vector<float> mv = randomValues(mf, seed + 2);
            bg.plan();
            // After planning, which would drop outputs of another format than the frame's.
            giveOutput(*bg.d, f, dv);
            giveOutput(*bg.s, f, sv);
            if (maskKind != 0)
                giveOutput(*bg.m, mf, mv);
            {
                // The renderer lives in a block of its own, so it is finished and destroyed before
                // the output tile is looked up and read.
                EngineDagNodeBlend::TileRenderer r(contextFor(bg.blend, f), bg.blend);
                EXPECT_EQ(r.maskIsRG, maskKind == 2 && mode != BlendDisable); // Disable reads no mask
                r.renderTile({ 0, 0 });
            }
            ASSERT_TRUE(bg.blend.cache());
            EngineSurfaceRef out = bg.blend.cache()->tileAt(0, 0);
            ASSERT_TRUE(out);
            const std::vector<float> got = readTile(*out);
            // The header tells the model how to treat the record: mode, component count, mask
            // kind, 1 for 8-bit storage, pixel count, and 1 for an odd component count, which of
            // these formats is R8 alone. The last two fields are zero and fill the header up to
            // eight.
            const std::array<int32_t, 8> head = { int32_t(mode), int32_t(f.components), maskKind, half ? 0 : 1,
                int32_t(kPixels), f.components % 2 == 1 ? 1 : 0, 0, 0 };
            // Without a mask an array of ones is written in its place, so that every record has
            // the same length and the reader can step through the file.
            appendCase(cases, head, opacity, matte,
                { sampled(dv, f.components), sampled(sv, f.components),
                    maskKind ? sampled(mv, mf.components) : std::vector<float>(kPixels * 4, 1.0f), got });
        }
    }
    // The format name keeps the files of the four test instances apart if they run at the same
    // time in one directory.
    const QString path = QDir(testTempDir()).filePath(QStringLiteral("blend-%1.bin").arg(QLatin1String(f.name)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(cases), cases.size());
    file.close();
    QProcess p;
    // The last argument is the allowed difference. One 8-bit step is 1 / 255, about 0.0039, so
    // 0.0042 accepts a result one step away but not two (about 0.0078). Half float needs no such
    // step and is held to 0.001.
    p.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/blend_oracle.py"), path,
            half ? QStringLiteral("0.001") : QStringLiteral("0.0042") });
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile::remove(path);
    // The comparison itself happens in the script, and a non-zero exit code means a mismatch or a
    // script error. Its output is attached to the failure, as it is the one place that can say
    // which case differed.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

// Range leaves out its end, so this runs 0 to 3, the valid indices of kFormats. A format added to
// the table needs the 4 raised as well.
INSTANTIATE_TEST_SUITE_P(Formats, BlendModelTest, ::testing::Range(0, 4),
    [](const ::testing::TestParamInfo<int>& info) { return std::string(kFormats[info.param].name); });

// The uniform node: one surface for every tile of the job, none for zero, block codes of the colour.
TEST_F(EngineTileRendererTest, UniformOutputIsOneSharedPackedSurface)
{
    struct Case
    {
        Format format;
        std::array<float, 4> value;
        bool empty;
        // The block state expected in the tile map. It is not compared for the empty case, which
        // has no tile map and leaves the loop body earlier.
        uint32_t code;
        std::vector<uint8_t> pixel; // what one pixel reads back
    };
    const Format rgba = kFormats[0];
    const Format rg = kFormats[2];
    // The colours cover zero, one and a value between them, since each has its own block code. An
    // 8-bit 0.5 is 127.5 steps and reads back as 128. On RG8 the pair is grey and alpha: (1, 0, 0,
    // 1) gives 255 / 3 = 85 and 255.
    const std::vector<Case> cases = {
        { rgba, { 0, 0, 0, 0 }, true, 0, { 0, 0, 0, 0 } },
        { rgba, { 1, 1, 1, 1 }, false, 1, { 255, 255, 255, 255 } },
        { rgba, { 0.5f, 0.5f, 0.5f, 1 }, false, 2, { 128, 128, 128, 255 } },
        { rg, { 1, 0, 0, 1 }, false, 2, { 85, 255 } }, // grey (1 + 0 + 0) / 3, alpha 1
        { rg, { 1, 1, 1, 1 }, false, 1, { 255, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.name << " " << c.value[0] << "," << c.value[1] << "," << c.value[2]
                                        << "," << c.value[3]);
        TestGraph g;
        EngineDagNodeUniform node(&g.owner, 0);
        node.value = c.value;
        EngineTileRendererContext rc = contextFor(node, c.format);
        rc.widthLog2 = 11; // 2 x 2 tiles of 1024
        rc.heightLog2 = 11;
        {
            EngineDagNodeUniform::TileRenderer r(rc, node.value);
            const EngineTileGrid grid = r.tileLayout();
            ASSERT_EQ(grid.columns, 2);
            ASSERT_EQ(grid.rows, 2);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 2; ++x)
                    r.renderTile({ x, y });
            EngineTiledSurface& out = *node.cache();
            // Compares pointers, not pixels: all four tiles must be the very surface the fill
            // holds, so the colour is stored once however large the frame is.
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 2; ++x)
                    EXPECT_EQ(out.tileAt(x, y).get(), r.fill.shared.get());
            EngineSurface& shared = *r.fill.shared;
            EXPECT_EQ(shared.isEmpty(), c.empty);
            if (c.empty) {
                EXPECT_FALSE(shared.hasTexture()); // no texture taken
                EXPECT_EQ(shared.tileMap(), nullptr);
                continue;
            }
            ASSERT_TRUE(shared.isPacked());
            EXPECT_EQ(shared.tileMap()->state(0, 0), c.code);
            // Together with the line above this looks at the first and the last block of the map,
            // so a map filled just in part would show.
            EXPECT_EQ(shared.tileMap()->state(shared.tileMap()->columns() - 1, shared.tileMap()->rows() - 1), c.code);
            const Qvx::PaintEngine::Test::PixelFormat pf { c.format.internalFormat, c.format.format,
                c.format.components, c.format.name };
            // A packed surface holds its pixels in blocks, so it is not read back directly. The
            // copier draws it through a reader into an unpacked grid surface of the same format,
            // and the last of the four tiles is compared there.
            auto copy = gridSurface(2048, 2048, c.format.internalFormat);
            EngineSurfaceReader reader(&out);
            EngineTileCopier copier(copy.get(), &reader, context->programs());
            copier.copyTile(out.tileRect(1, 1));
            ASSERT_TRUE(copy->tileAt(1, 1));
            const std::vector<uint8_t> got = readPlainTile(*copy->tileAt(1, 1), 1024, 1024, pf);
            std::vector<uint8_t> want;
            for (int i = 0; i < 1024 * 1024; ++i)
                want.insert(want.end(), c.pixel.begin(), c.pixel.end());
            EXPECT_EQ(Qvx::PaintEngine::Test::pixelDifference(got, want, 1024, c.format.components), "");
        }
    }
}

TEST_F(EngineTileRendererTest, UniformTraitsAndGreyReduction)
{
    TestGraph g;
    EXPECT_EQ(EngineDagNodeUniform(&g.owner, 0).traits(), 0x800000u);
    EXPECT_EQ(EngineDagNodeUniform(&g.owner, 2).traits(), 0u);
    EngineTiledSurface rg(pool.get(), kTileGridMode, descOf(1024, 1024, GL_RG8));
    // On a two-component target the fill turns the colour into grey and alpha before it is
    // classified: the mean of (1, 0, 0) is one third. The result is therefore neither zero nor
    // one, although each component given was one or the other.
    const UniformTileFill grey(&rg, { 1, 0, 0, 1 });
    EXPECT_FLOAT_EQ(grey.color[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(grey.color[1], 1.0f);
    EXPECT_FALSE(grey.isOne);
    EXPECT_FALSE(grey.isZero);
    // NaN compares unequal to everything, so it must not count as zero. A zero fill becomes an
    // empty surface, and the NaN would then read as transparent black.
    const UniformTileFill nan(&rg, { NAN, 0, 0, 0 });
    EXPECT_FALSE(nan.isZero);
}

// Which inputs the blend depends on, and the traits the core reads.
TEST_F(EngineTileRendererTest, BlendUsesInputsAndTraits)
{
    // One row gives a blend's settings and what it should report. The graph is not planned,
    // because both answers come from the settings and the connections.
    struct Case
    {
        uint32_t mode;
        float opacity;
        bool mask;
        bool uses0, uses1;
        uint32_t traits;
    };
    // In these rows the lowest bit of traits is set exactly where one of inputs 0 and 1 is unused:
    // 25 against 24. Normal gives 58 at full opacity without a mask, and drops to 56 when either a
    // mask is linked or the opacity is 0.5.
    const Case cases[] = {
        { BlendReplace, 1.0f, false, false, true, 25 }, { BlendPassthru, 1.0f, false, false, true, 25 },
        { BlendPassthru, 1.0f, true, true, true, 24 }, { BlendReplace, 0.5f, false, true, true, 24 },
        { BlendDisable, 1.0f, false, true, false, 25 }, { BlendNormal, 0.0f, false, true, false, 25 },
        { BlendNormal, 1.0f, false, true, true, 58 }, { BlendNormal, 1.0f, true, true, true, 56 },
        { BlendNormal, 0.5f, false, true, true, 56 }, { 4, 1.0f, false, true, true, 24 }, // Multiply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " opacity " << c.opacity << " mask " << c.mask);
        BlendGraph bg({ c.mode, c.opacity }, c.mask);
        EXPECT_EQ(bg.blend.usesInput(0), c.uses0);
        EXPECT_EQ(bg.blend.usesInput(1), c.uses1);
        // The mask counts as used exactly when the source does, even in rows where no mask is
        // connected: where the source can't affect the result, neither can the mask.
        EXPECT_EQ(bg.blend.usesInput(2), c.uses1);
        EXPECT_TRUE(bg.blend.usesInput(3));
        EXPECT_EQ(bg.blend.traits(), c.traits);
    }
}

// Tiles whose result is an input tile are that tile; a black linked mask disables the blend; modes past the
// table draw as AddSub; equal features compile one program.
TEST_F(EngineTileRendererTest, BlendSharesInputTilesAndBuildsEachProgramOnce)
{
    const Format& f = kFormats[0];
    const std::vector<float> content = randomValues(f, 5);
    {
        SCOPED_TRACE("source over an empty background, opacity 1, no mask");
        BlendGraph bg({ BlendNormal, 1.0f }, false);
        bg.plan();
        giveOutput(*bg.s, f, content);
        EngineTiledSurface empty(pool.get(), kTileGridMode, descOf(16, 16, f.internalFormat));
        bg.d->setCache(empty);
        // A raw pointer, so the test adds no reference to the tile. The blend's output must end up
        // holding this same surface, which shows that nothing was drawn or copied.
        EngineSurface* source = bg.s->cache()->tileAt(0, 0).get();
        EngineDagNodeBlend::TileRenderer r(contextFor(bg.blend, f), bg.blend);
        r.renderTile({ 0, 0 });
        EXPECT_EQ(bg.blend.cache()->tileAt(0, 0).get(), source);
    }
    {
        SCOPED_TRACE("a source without content in the tile");
        BlendGraph bg({ 4, 0.5f }, false);
        bg.plan();
        giveOutput(*bg.d, f, content);
        EngineTiledSurface empty(pool.get(), kTileGridMode, descOf(16, 16, f.internalFormat));
        bg.s->setCache(empty);
        EngineSurface* background = bg.d->cache()->tileAt(0, 0).get();
        EngineDagNodeBlend::TileRenderer r(contextFor(bg.blend, f), bg.blend);
        r.renderTile({ 0, 0 });
        EXPECT_EQ(bg.blend.cache()->tileAt(0, 0).get(), background);
    }
    {
        SCOPED_TRACE("a linked mask without content and matte 0");
        // The mask is connected, but its producer is given no output, so the mask reads as the
        // matte everywhere. With matte 0 the source has no effect, and the renderer has already
        // changed its mode and opacity to say so when it is constructed, before any tile is drawn.
        BlendGraph bg({ BlendNormal, 1.0f }, true);
        bg.plan();
        giveOutput(*bg.d, f, content);
        giveOutput(*bg.s, f, randomValues(f, 6));
        EngineDagNodeBlend::TileRenderer r(contextFor(bg.blend, f), bg.blend);
        EXPECT_EQ(r.mode, uint32_t(BlendDisable));
        EXPECT_EQ(r.opacity, 0.0f);
        r.renderTile({ 0, 0 });
        ASSERT_TRUE(bg.blend.cache()->tileAt(0, 0));
        const std::vector<float> got = readTile(*bg.blend.cache()->tileAt(0, 0));
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], content[i], 0.5f / 255.0f) << i;
    }
    // Three blends that differ in one respect at a time. The first has mode 40, beyond the 32
    // modes, and is expected to fall back to AddSub. The second asks for AddSub at opacity 0.5,
    // and the third adds a mask.
    BlendGraph a({ 40, 1.0f }, false);
    a.plan();
    giveOutput(*a.d, f, content);
    giveOutput(*a.s, f, content);
    BlendGraph b({ BlendAddSub, 0.5f }, false);
    b.plan();
    giveOutput(*b.d, f, content);
    giveOutput(*b.s, f, content);
    BlendGraph c({ BlendAddSub, 1.0f }, true);
    c.plan();
    giveOutput(*c.d, f, content);
    giveOutput(*c.s, f, content);
    giveOutput(*c.m, kFormats[3], randomValues(kFormats[3], 9));
    EngineDagNodeBlend::TileRenderer ra(contextFor(a.blend, f), a.blend);
    EngineDagNodeBlend::TileRenderer rb(contextFor(b.blend, f), b.blend);
    EngineDagNodeBlend::TileRenderer rc(contextFor(c.blend, f), c.blend);
    EXPECT_EQ(ra.mode, uint32_t(BlendAddSub));
    // The same program serves opacity 1 and 0.5, so opacity is not compiled into it. The mask does
    // change the source text, so the third renderer gets another program.
    EXPECT_EQ(ra.program, rb.program);
    EXPECT_NE(ra.program, rc.program);
    // The text is compared exactly, with order and spaces, because it becomes part of the program
    // source. All three inputs have content here, so all three defines appear.
    EXPECT_EQ(
        std::string(rc.inputDefines()), "#define QVX_SL_SRC2 1 \n #define QVX_SL_SRC1 1 \n #define QVX_SL_SRC0 1 \n");
}

// A tile shared with another holder is copied before it is drawn into; the other holder keeps its pixels.
TEST_F(EngineTileRendererTest, MakePrivateCopiesASharedTile)
{
    const Format& f = kFormats[0];
    const std::vector<float> content = randomValues(f, 12);
    TestGraph g;
    EngineDagNodeUniform node(&g.owner, 0);
    EngineTiledSurface out(pool.get(), kTileGridMode, descOf(16, 16, f.internalFormat));
    out.tileAt(0, 0) = tileOf(f, content);
    node.setCache(out);
    // A second reference to the tile, which is what makes it shared and forces makePrivate to
    // copy.
    EngineSurfaceRef other = node.cache()->tileAt(0, 0);
    EngineTileOutputWriter writer(contextFor(node, f));
    // Beginning a tile hands out the surface already in the slot, still shared. The copy waits
    // until makePrivate, so a tile that turns out to need no drawing costs nothing.
    EngineTileOutputWriter::Tile t = writer.beginTile({ 0, 0 });
    EXPECT_EQ(t.surface, other.get());
    writer.makePrivate(t);
    ASSERT_NE(t.surface, other.get());
    EXPECT_EQ(node.cache()->tileAt(0, 0).get(), t.surface);
    const std::vector<float> copied = readTile(*t.surface);
    const std::vector<float> original = readTile(*other);
    EXPECT_EQ(copied, original);
    // Index 7 is the alpha of the second pixel. Checking it against the uploaded values rules out
    // that copy and original are equal because both were spoiled.
    EXPECT_NEAR(copied[7], content[7], 0.5f / 255.0f);
    // Not shared any more: nothing is copied.
    writer.makePrivate(t);
    EXPECT_EQ(node.cache()->tileAt(0, 0).get(), t.surface);
}

// Every blend variant passes the reference compiler, with the shared vertex stage.
TEST_F(EngineTileRendererTest, BlendVariantsCompileWithTheReferenceCompiler)
{
    if (!Qvx::PaintEngine::Test::haveGlslangValidator())
        GTEST_SKIP() << "glslangValidator not installed";
    std::vector<std::pair<std::string, std::string>> stages;
    // Program sources are kept as lists of pieces; the validator gets them joined in order into
    // one text.
    const auto join = [](const std::vector<std::string>& pieces) {
        std::string s;
        for (const std::string& p : pieces)
            s += p;
        return s;
    };
    for (uint32_t mode = 0; mode < 32; ++mode) {
        // Three keys per mode vary the component count, the component type, the input defines and
        // the flags together, not in every combination. That makes 96 fragment stages, to which
        // two vertex stages and one helper stage are added.
        EngineBlendProgramKey full { mode, 4, GL_UNSIGNED_BYTE, false, kTileInputDefines[7], true };
        EngineBlendProgramKey grey { mode, 2, GL_HALF_FLOAT, true, kTileInputDefines[3], false };
        EngineBlendProgramKey single { mode, 1, GL_UNSIGNED_BYTE, true, kTileInputDefines[0], false };
        for (const EngineBlendProgramKey& k : { full, grey, single })
            stages.emplace_back("frag", join(blendFragmentPieces(k)));
    }
    stages.emplace_back("vert", join(tileVertexPieces(true, true, true, true)));
    stages.emplace_back("vert", join(tileVertexPieces(false, false, false, false)));
    // The helper functions are compiled together under one main, which also shows that their names
    // do not clash. The version line has to stand first in a GLSL source, so the bodies follow it.
    std::string helpers
        = "#version 330\n#define QVX_SL_330 1 \n#define QVX_SL_STENCIL 1 \n#define QVX_SL_STENCILPROJW 1 \n"
        + BlockGridText::fetchFragmentBody() + TileShaderText::normalLibrary() + TileShaderText::hsvFunctions()
        + TileShaderText::highQualitySampling() + "void main() { QVX_FRAGCOLOR = vec4(qvxSLStencil()); }\n";
    stages.emplace_back("frag", helpers);
    Qvx::PaintEngine::Test::expectStagesCompile(stages, "blend");
}

// The shared GLSL helpers evaluated per pixel into a float target, against values worked out by hand.
TEST_F(EngineTileRendererTest, SharedGlslHelpersGiveTheirValues)
{
    // Each pixel of an 8 x 1 target runs one check: gl_FragCoord.x is 0.5 to 7.5 at the pixel
    // centres, so the cast to int gives cases 0 to 7. The coordinate (1.5, 2.5) / 4 is the centre
    // of texel (1, 2) in a 4 x 4 texture, and gradients of 0.25 span exactly one texel.
    const std::string fragment = "#version 330\n#define QVX_SL_330 1 \n" + BlockGridText::fetchFragmentBody()
        + TileShaderText::normalLibrary() + TileShaderText::highQualitySampling() + R"(uniform sampler2D unoise;
void main()
{
    int i = int(gl_FragCoord.x);
    vec2 uv = vec2(1.5, 2.5) / 4.0;
    vec4 r = vec4(0.0);
    if (i == 0) r = vec4(qvxSLNormalDecode(vec4(0.9, 0.1, 0.3, 0.0)), 0.0);
    if (i == 1) r = vec4(qvxSLNormalDecode(vec4(0.5, 0.5, 0.5, 1.0)), 0.0);
    if (i == 2) r = vec4(qvxSLNormalDecode(vec4(1.0, 0.5, 1.0, 1.0)), 0.0);
    if (i == 3) r = vec4(qvxSLNormalDecode(vec4(1.0, 0.5, 0.5, 0.5)), 0.0);
    if (i == 4) r = qvxSLSample2DHQGrad(unoise, vec2(4.0), uv, vec2(0.25, 0.0), vec2(0.0, 0.25));
    if (i == 5) r = textureLod(unoise, uv, 0.0);
    if (i == 6) r = vec4(qvxSLTentIntegral(0.0, 1.0), qvxSLTentIntegral(0.0, 0.5), qvxSLTentIntegral(0.25, 0.75), 0.0);
    if (i == 7) r = vec4(qvxSLNormalBlendCombine(vec3(0.0, 0.0, 1.0), vec3(0.0, 0.0, 1.0)), qvxSLNormalPack(vec3(-1.0)).x);
    QVX_FRAGCOLOR = r;
}
)";
    OglUtils::OglProgram* program = context->programs().program(ProgramText::fullScreenVertexSource(), fragment);
    ASSERT_NE(program, nullptr);
    std::vector<uint8_t> noise(4 * 4 * 4);
    std::mt19937 rng(3);
    for (uint8_t& b : noise)
        b = uint8_t(rng());
    const OglUtils::OglTexture tex = makeTexture(4, 4, GL_RGBA8, noise.data());
    glBindTexture(GL_TEXTURE_2D, tex.id);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Mipmaps of noise hold averages that differ from level 0, so sampling the wrong level changes
    // the result.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    OglUtils::OglTextureDesc desc;
    desc.width = 8;
    desc.height = 1;
    // A 32-bit float target keeps the results unclamped and unrounded, so they can be held to
    // 1e-6.
    desc.internalFormat = GL_RGBA32F;
    const OglUtils::OglTexture target = context->acquireTexture(desc);
    {
        OglUtils::OglProgram::Binder binder(*program);
        OglUtils::OglProgram::TextureBinding noiseBinding(binder, "unoise", tex.id);
        OglUtils::OglStates states;
        context->drawFullScreen(target, states);
    }
    std::vector<float> px(8 * 4);
    glBindTexture(GL_TEXTURE_2D, target.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const float h = std::sqrt(0.5f);
    // Decoding maps 0..1 to -1..1. Pixel 2 holds (1, 0.5, 1), which becomes (1, 0, 1) and
    // normalises to (0.7071, 0, 0.7071). Pixel 3 becomes (1, 0, 0), 90 degrees from the flat
    // normal (0, 0, 1); alpha 0.5 halves that to 45 degrees and gives the same vector.
    const std::vector<std::array<float, 4>> want = {
        { 0, 0, 1, 0 }, // zero alpha
        { 0, 0, 1, 0 }, // zero vector
        { h, 0, h, 0 }, // opaque: normalised only
        { h, 0, h, 0 }, // 90 degrees faded by one half
    };
    for (size_t i = 0; i < want.size(); ++i)
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(px[i * 4 + c], want[i][c], 1e-5f) << "pixel " << i << " component " << c;
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(px[4 * 4 + c], px[5 * 4 + c]) << "one texel per pixel samples level 0 only";
        // Row 2, column 1 is texel 9, so its four bytes start at 36. This ties pixel 5 to the
        // uploaded data, and through the line above pixel 4 as well.
        EXPECT_NEAR(px[5 * 4 + c], noise[(2 * 4 + 1) * 4 + c] / 255.0f, 1e-6f);
    }
    // The three values fit a tent over 0 to 1 with its peak at 0.5. Its integral from 0 to x is
    // 2x² up to the peak and 1 - 2(1 - x)² after it, so F(0.25) = 0.125, F(0.5) = 0.5 and F(1) =
    // 1.
    EXPECT_NEAR(px[6 * 4 + 0], 1.0f, 1e-6f);
    EXPECT_NEAR(px[6 * 4 + 1], 0.5f, 1e-6f);
    EXPECT_NEAR(px[6 * 4 + 2], 0.75f, 1e-6f); // F(0.75) - F(0.25) = 0.875 - 0.125
    // Two flat normals combine to a flat one, so z stays 1. The last component is the packing of
    // -1, which maps back to 0.
    EXPECT_NEAR(px[7 * 4 + 2], 1.0f, 1e-6f);
    EXPECT_NEAR(px[7 * 4 + 3], 0.0f, 1e-6f);
    // These textures were not given to a surface, so the test returns them to the context itself.
    context->releaseTexture(target);
    context->releaseTexture(tex);
}

// Output block classes from background, source and mask classes (0 zero, 1 one, 2 uniform, 3 varying): the
// background passes where the blend leaves it, uniform inputs give a uniform block, anything else varies.
TEST_F(EngineTileRendererTest, BlendCellStates)
{
    struct Case
    {
        uint32_t mode;
        bool sourceWithoutAlpha;
        uint32_t d, s, m;
        uint32_t want;
    };
    // Each row lists the mode, whether the source lacks alpha, the three input classes and the
    // expected class. A class of 0, 1 or 2 makes a claim about the pixels of the block, while 3
    // makes none, so the rows guard chiefly against a claim the drawn result would not bear out.
    const Case cases[] = {
        { BlendNormal, false, 1, 0, 3, 1 }, // transparent source: background
        { BlendNormal, false, 3, 2, 0, 3 }, // zero mask: background
        { BlendNormal, false, 0, 1, 1, 2 }, // uniform inputs: uniform, drawn
        { BlendNormal, false, 2, 3, 1, 3 },
        { BlendNormal, false, 1, 1, 3, 3 }, // equal sides under a varying mask still vary (Difference gives 0)
        { 17, false, 1, 1, 3, 3 }, { BlendReplace, false, 1, 0, 1, 2 }, // Replace mixes towards the transparent source
        { BlendReplace, false, 1, 2, 0, 1 }, // but not under a zero mask
        { BlendNormal, true, 1, 0, 1, 2 }, // a source without alpha is opaque black, not transparent
        { BlendNmCombine, false, 2, 1, 0, 2 }, // normal blends set alpha even at zero opacity
        { BlendDisable, false, 3, 1, 1, 3 }, // the background passes whatever the source
        { BlendDisable, false, 0, 3, 3, 0 }, { 40, false, 1, 0, 2, 1 }, // past the table: AddSub
    };
    for (const Case& c : cases)
        EXPECT_EQ(blendCellStateForMode(c.mode, c.sourceWithoutAlpha, c.d, c.s, c.m), c.want)
            << "mode " << c.mode << " (" << c.d << ", " << c.s << ", " << c.m << ")";
    // The rule as first written claims the background in the cases above that the blend refutes.
    EXPECT_EQ(blendCellState(1, 0, 1), 1u);
    // blendCellState takes no mode. It answers 1 here, while the table wants 3 for the same
    // classes with Normal, and its 1 for (1, 0, 1) stands against 2 for Replace. The last two
    // inputs are ones where it claims nothing wrong.
    EXPECT_EQ(blendCellState(1, 1, 3), 1u);
    EXPECT_EQ(blendCellState(3, 2, 1), 3u);
    EXPECT_EQ(blendCellState(0, 1, 2), 2u);
}

// Where no input has content any more, the tile's old surface is not wiped (another holder may share it):
// the tile takes a new empty surface, which reads as the transparent black a redraw would write.
TEST_F(EngineTileRendererTest, BlendOfNothingLeavesASharedOldTileAlone)
{
    const Format& f = kFormats[0];
    BlendGraph bg({ BlendNormal, 0.5f }, false);
    bg.plan();
    // No background output at all, and a source without content: nothing to share, nothing to draw.
    bg.s->setCache(EngineTiledSurface(pool.get(), kTileGridMode, descOf(16, 16, f.internalFormat)));
    const std::vector<float> old = randomValues(f, 21);
    EngineTiledSurface out(pool.get(), kTileGridMode, descOf(16, 16, f.internalFormat));
    out.tileAt(0, 0) = tileOf(f, old);
    bg.blend.setCache(out);
    // A second holder of the old tile, as a reader of an earlier output might be. Its pixels are
    // compared before and after the render.
    EngineSurfaceRef other = bg.blend.cache()->tileAt(0, 0);
    const std::vector<float> before = readTile(*other);
    {
        EngineDagNodeBlend::TileRenderer r(contextFor(bg.blend, f), bg.blend);
        r.renderTile({ 0, 0 });
    }
    const EngineSurfaceRef& now = bg.blend.cache()->tileAt(0, 0);
    ASSERT_TRUE(now);
    EXPECT_NE(now.get(), other.get());
    EXPECT_TRUE(now->isEmpty());
    EXPECT_EQ(readTile(*other), before);
    // Nothing is drawn, but the tile went from old pixels to transparent black, so the whole of it
    // must be reported as changed.
    EXPECT_EQ(bg.blend.job()->modifiedRects().tileRect({ 0, 0, 16, 16 }), EngineRect::make(0, 0, 16, 16));
}

// A job that may draw over input 0's pixels takes input 0's tile itself while nobody else is to read it; with
// another read to come it draws on a copy, and an input of another format is left to the renderer.
TEST_F(EngineTileRendererTest, OutputReusesInput0TilesOnlyWhenNobodyElseReadsThem)
{
    // reused says whether the writer accepts input 0 as a starting point at all; moved says
    // whether the output then gets the very surface or a copy of it.
    struct Case
    {
        const char* name;
        int32_t readers;
        const Format* inputFormat;
        bool moved;
        bool reused;
    };
    const Case cases[] = {
        { "sole reader", 1, &kFormats[0], true, true },
        { "read by another", 2, &kFormats[0], false, true },
        { "other format", 1, &kFormats[2], false, false },
    };
    const Format& f = kFormats[0];
    const float red[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlendGraph bg({ BlendNormal, 0.5f }, false);
        bg.plan();
        const std::vector<float> content = randomValues(*c.inputFormat, 31);
        giveOutput(*bg.d, *c.inputFormat, content);
        EngineDagNodeContext* in = bg.d->job();
        ASSERT_NE(in, nullptr);
        // Replaces the single reader set by plan(). The per-tile reads are reset afterwards so
        // that they start from the new count.
        in->readerCount = uint32_t(c.readers);
        in->resetTileReads();
        // Not held here: a reference of our own would make the tile shared.
        EngineSurface* const original = bg.d->cache()->tileAt(0, 0).get();
        const std::vector<float> before = readTile(*original);
        // The flag has to be set before the writer is constructed, because the writer has already
        // settled on its source when it is asked on the next lines.
        bg.blend.job()->flags |= EngineDagNodeContext::ReusesInput0;
        {
            EngineTileOutputWriter writer(contextFor(bg.blend, f));
            EXPECT_EQ(writer.inPlaceSource() != nullptr, c.reused);
            // When the writer takes over input 0, the job's reservation on it is gone. With
            // another format it remains, since the renderer still has to read that input.
            EXPECT_EQ(bg.blend.job()->inputs()[0].reservations, c.reused ? 0 : 1);
            EngineTileOutputWriter::Tile t = writer.beginTile({ 0, 0 });
            if (!c.reused) {
                EXPECT_FALSE(*t.slot);
                EXPECT_EQ(bg.d->cache()->tileAt(0, 0).get(), original);
                continue;
            }
            ASSERT_TRUE(*t.slot);
            writer.makePrivate(t);
            EXPECT_EQ(t.surface == original, c.moved);
            // Moving empties the input's slot, so the surface has one holder and can be drawn
            // into. Otherwise the slot keeps the original and the output got a copy.
            EXPECT_EQ(bg.d->cache()->tileAt(0, 0).get(), c.moved ? nullptr : original);
            // The output starts from input 0's pixels, then is drawn over.
            const std::vector<float> start = readTile(*t.surface);
            EXPECT_NEAR(start[5 * 4 + 1], content[5 * 4 + 1], 0.5f / 255.0f);
            EXPECT_EQ(start, before);
            // Stands in for drawing: the whole tile turns red, so any surface still shared with
            // input 0 would show it in the check below.
            glClearTexImage(t.surface->texture().name(), 0, GL_RGBA, GL_FLOAT, red);
            const std::vector<float> drawn = readTile(*t.surface);
            EXPECT_EQ(std::vector<float>(drawn.begin(), drawn.begin() + 4), std::vector<float>(red, red + 4));
            EXPECT_EQ(drawn[255 * 4 + 2], 0.0f);
            // Whoever else reads input 0 still sees its own pixels.
            if (!c.moved) {
                EXPECT_EQ(readTile(*bg.d->cache()->tileAt(0, 0)), before);
            }
        }
    }
}

// A job that redraws only pending rectangles: a tile with nothing pending keeps its surface and pixels; a
// pending rectangle is reported changed, and with clipping only its pixels are redrawn.
TEST_F(EngineTileRendererTest, IncrementalBlendRedrawsOnlyWhatIsPending)
{
    // pending is what is reported as changed, and redrawn is what the pixels should show. They
    // differ in the last row: without clipping the whole tile is drawn, though just the pending
    // rectangle is reported.
    struct Case
    {
        const char* name;
        EngineRect pending;
        bool clip;
        EngineRect redrawn;
    };
    const EngineRect none = EngineRect::empty();
    const EngineRect u = EngineRect::make(4, 4, 12, 8);
    const Case cases[] = {
        { "nothing pending", none, false, none },
        { "nothing pending, clipped", none, true, none },
        { "clipped to the pending rectangle", u, true, u },
        { "whole tile", u, false, EngineRect::make(0, 0, 16, 16) },
    };
    const Format& f = kFormats[0];
    // A level 8 bits hold exactly, and neither the background's 0 nor the 1 that white over black
    // gives. Each pixel therefore shows whether it was kept or redrawn.
    const float old = 64.0f / 255.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlendGraph bg({ BlendNormal, 1.0f }, false);
        bg.plan();
        std::vector<float> black(kPixels * 4, 0.0f), white(kPixels * 4, 1.0f);
        for (uint32_t i = 0; i < kPixels; ++i)
            black[i * 4 + 3] = 1.0f;
        giveOutput(*bg.d, f, black);
        giveOutput(*bg.s, f, white);
        EngineTiledSurface out(pool.get(), kTileGridMode, descOf(16, 16, f.internalFormat));
        out.tileAt(0, 0) = tileOf(f, std::vector<float>(kPixels * 4, old));
        bg.blend.setCache(out);
        EngineSurface* const before = bg.blend.cache()->tileAt(0, 0).get();
        // The pending rectangles are kept per tile, so the layout is set before a rectangle is
        // added to tile (0, 0).
        bg.blend.dirtyTiles().reset(tileLayoutForSize(kSizeLog2, kSizeLog2));
        if (!c.pending.isEmpty())
            bg.blend.dirtyTiles().uniteTileRect(0, 0, c.pending);
        // Needed before the renderer is built, which is when its output becomes incremental.
        // Clipping is chosen separately afterwards, before the tile is drawn.
        bg.blend.job()->flags |= EngineDagNodeContext::ModifiedRegionsOnly;
        {
            EngineDagNodeBlend::TileRenderer r(contextFor(bg.blend, f), bg.blend);
            ASSERT_TRUE(r.output.incremental);
            r.output.clipToUpdate = c.clip;
            r.renderTile({ 0, 0 });
        }
        EngineSurface* const now = bg.blend.cache()->tileAt(0, 0).get();
        ASSERT_NE(now, nullptr);
        if (c.pending.isEmpty()) {
            EXPECT_EQ(now, before);
        }
        EXPECT_EQ(bg.blend.job()->modifiedRects().tileRect({ 0, 0, 16, 16 }), c.pending);
        // Rendering consumes the pending rectangle. If it stayed, the next frame would redraw the
        // tile again.
        EXPECT_TRUE(bg.blend.dirtyTiles().tileRect({ 0, 0, 16, 16 }).isEmpty());
        const std::vector<float> px = readTile(*now);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                // Rectangles leave out their right and bottom edges. For (4, 4, 12, 8) with
                // clipping, pixel (4, 4) is white and pixel (12, 4) still has the old level, so 8
                // * 4 = 32 pixels change.
                const bool in = x >= c.redrawn.x0 && x < c.redrawn.x1 && y >= c.redrawn.y0 && y < c.redrawn.y1;
                const std::size_t i = std::size_t(y * 16 + x) * 4;
                ASSERT_NEAR(px[i], in ? 1.0f : old, 0.5f / 255.0f) << x << "," << y;
                ASSERT_NEAR(px[i + 3], in ? 1.0f : old, 0.5f / 255.0f) << x << "," << y;
            }
    }
}

} // namespace
} // namespace Qvx::PaintEngine
