// Tile renderers over real node outputs: the blend node against a numpy model of its equations, the uniform
// node's one shared surface, the output writer's copy on write, and how programs are assembled and shared.
#include "EngineTestDoubles.h"
#include "GlslValidation.h"
#include "TilePassFixture.h"
#include "paintengine/src/EngineDagNodeBlend.h"
#include "paintengine/src/EngineDagNodeContext.h"
#include "paintengine/src/EngineDagNodeUniform.h"
#include "paintengine/src/EngineDagOrdering.h"
#include "paintengine/src/EngineSurface.h"
#include "paintengine/src/EngineTileMap.h"
#include "paintengine/src/EngineTileRenderers.h"
#include "paintengine/src/EngineTileShaderLibrary.h"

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

constexpr int32_t kSizeLog2 = 4; // one tile of 16 x 16
constexpr uint32_t kPixels = 256;

struct Format
{
    GLenum internalFormat;
    GLenum format;
    uint32_t components;
    const char* name;
};
const Format kFormats[] = {
    { GL_RGBA8, GL_RGBA, 4, "RGBA8" },
    { GL_RGBA16F, GL_RGBA, 4, "RGBA16F" },
    { GL_RG8, GL_RG, 2, "RG8" },
    { GL_R8, GL_RED, 1, "R8" },
};

// Pixels as the program samples them: missing components 0, a missing alpha 1.
std::vector<float> sampled(const std::vector<float>& stored, uint32_t components)
{
    std::vector<float> v(kPixels * 4, 0.0f);
    for (uint32_t i = 0; i < kPixels; ++i) {
        for (uint32_t c = 0; c < components; ++c)
            v[i * 4 + c] = stored[i * components + c];
        if (components < 4)
            v[i * 4 + 3] = 1.0f;
    }
    return v;
}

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
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, f.format, GL_FLOAT, values.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        EngineSurfaceRef s = pool->createSurface();
        s->reset(t, { 0, 0 }, { 16, 16 }, false);
        return s;
    }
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
        std::mt19937 rng(seed);
        std::vector<float> v(kPixels * f.components);
        const bool half = f.internalFormat == GL_RGBA16F;
        for (float& x : v) {
            // Exactly representable in the format; some exact zeros and ones.
            const uint32_t k = rng() % 270;
            x = k >= 256 ? (k % 2 ? 1.0f : 0.0f) : (half ? float(k) / 256.0f : float(k) / 255.0f);
        }
        return v;
    }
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
    BlendGraph(const EngineBlending& b, bool withMask)
        : blend(&g.owner, 0, b)
    {
        blend.input(0).connect(d.get());
        blend.input(1).connect(s.get());
        if (withMask)
            blend.input(2).connect(m.get());
    }
    void plan()
    {
        g.settle();
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream({ &blend }, jobs, order);
        for (TestNode* n : { d.get(), s.get(), m.get() })
            if (n->job()) {
                n->job()->readerCount = 1;
                n->job()->resetTileReads();
            }
    }
    TestGraph g;
    std::unique_ptr<TestNode> d = g.node(0x18);
    std::unique_ptr<TestNode> s = g.node(0x18);
    std::unique_ptr<TestNode> m = g.node(0x18);
    EngineDagNodeBlend blend;
    EngineDagFrameJobs jobs { 1, { kSizeLog2, kSizeLog2, nullptr, 0 } };
};

void appendCase(QByteArray& out, const std::array<int32_t, 8>& head, float opacity, float matte,
    const std::vector<std::vector<float>>& arrays)
{
    out.append(reinterpret_cast<const char*>(head.data()), int(sizeof(int32_t) * 8));
    const float f[2] = { opacity, matte };
    out.append(reinterpret_cast<const char*>(f), int(sizeof f));
    for (const std::vector<float>& a : arrays)
        out.append(reinterpret_cast<const char*>(a.data()), int(a.size() * sizeof(float)));
}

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
    for (uint32_t mode = 0; mode < 32; ++mode) {
        for (int maskKind = 0; maskKind < 3; ++maskKind) {
            SCOPED_TRACE(testing::Message() << f.name << " mode " << mode << " mask " << maskKind);
            const uint32_t seed = mode * 7 + uint32_t(maskKind) * 1000 + uint32_t(GetParam()) * 100000;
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
                EngineDagNodeBlend::TileRenderer r(contextFor(bg.blend, f), bg.blend);
                EXPECT_EQ(r.maskIsRG, maskKind == 2 && mode != BlendDisable); // Disable reads no mask
                r.renderTile({ 0, 0 });
            }
            ASSERT_TRUE(bg.blend.cache());
            EngineSurfaceRef out = bg.blend.cache()->tileAt(0, 0);
            ASSERT_TRUE(out);
            const std::vector<float> got = readTile(*out);
            const std::array<int32_t, 8> head = { int32_t(mode), int32_t(f.components), maskKind, half ? 0 : 1,
                int32_t(kPixels), f.components % 2 == 1 ? 1 : 0, 0, 0 };
            appendCase(cases, head, opacity, matte,
                { sampled(dv, f.components), sampled(sv, f.components),
                    maskKind ? sampled(mv, mf.components) : std::vector<float>(kPixels * 4, 1.0f), got });
        }
    }
    const QString path = QDir(testTempDir()).filePath(QStringLiteral("blend-%1.bin").arg(QLatin1String(f.name)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(cases), cases.size());
    file.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/blend_oracle.py"), path,
            half ? QStringLiteral("0.001") : QStringLiteral("0.0042") });
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile::remove(path);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, BlendModelTest, ::testing::Range(0, 4),
    [](const ::testing::TestParamInfo<int>& info) { return std::string(kFormats[info.param].name); });

} // namespace
} // namespace Qvx::PaintEngine
