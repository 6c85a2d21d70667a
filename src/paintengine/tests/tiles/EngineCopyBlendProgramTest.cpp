// The copy blend program drawn through a three-input pass and checked against a numpy model: the
// un-premultiplied copy alone, mixed by opacity and mask, normals mixed and renormalised, the background kept
// outside the copy's rectangle; and the block rule.
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/tiles/EngineActionCopyBlendProgram.h"
#include "paintengine/src/tiles/EngineTernaryPass.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <random>

namespace Qvx::PaintEngine {
namespace {

// One tile covers the whole test surface, so each RGBA buffer holds 256 * 4 = 1024 floats. Both
// values are also written into the header the Python model reads.
constexpr uint32_t kEdge = 16;
constexpr uint32_t kPixels = kEdge * kEdge;

// Joins the pieces with no separator, so each must carry its own line breaks. An empty list gives
// an empty string.
std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

class EngineCopyBlendProgramTest : public Test::TilePassTest
{
protected:
    // Makes a one-tile surface from RGBA floats. GL converts them to the format on upload: an R8
    // tile keeps red alone, rounded to 8 bits. The vector must hold kPixels * 4 floats, since
    // glTexSubImage2D reads that many through the raw pointer.
    std::unique_ptr<EngineTiledSurface> tileOf(GLenum format, const std::vector<float>& rgba)
    {
        auto s = gridSurface(kEdge, kEdge, format);
        OglUtils::OglTextureDesc d = descOf(kEdge, kEdge, format);
        const OglUtils::OglTexture t = context->acquireTexture(d);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kEdge, kEdge, GL_RGBA, GL_FLOAT, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // 4 is GL's default alignment; the setting is context-wide, so leaving 1 behind would
        // affect later uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        s->tileAt(0, 0) = pool->createSurface();
        s->tileAt(0, 0)->reset(t, { 0, 0 }, { int32_t(kEdge), int32_t(kEdge) }, false);
        return s;
    }
    // Reads the texture back, so the model works from the values the shader sampled, after
    // rounding and dropped channels, not from the random floats.
    std::vector<float> sampled(const EngineTiledSurface& s) { return readRgba(s.tileAt(0, 0)->texture().texture()); }
};

struct Row
{
    GLenum format;
    // Has to agree with format, as in GL_RG8 with 2: the texture is made from one and the program
    // key from the other.
    uint32_t components;
    bool normal, sourceOnly, mask;
    float opacity;
};

TEST_F(EngineCopyBlendProgramTest, CopyResultsMatchTheModel)
{
    const std::vector<Row> rows = {
        { GL_RGBA16F, 4, false, true, false, 1.0f },
        { GL_RGBA16F, 4, false, false, false, 0.5f },
        { GL_RGBA16F, 4, false, false, true, 0.8f },
        { GL_RGBA8, 4, false, false, true, 1.0f },
        { GL_RG8, 2, false, false, true, 0.6f },
        { GL_R8, 1, false, true, false, 1.0f },
        { GL_RGBA16F, 4, true, false, false, 0.5f },
        { GL_RGBA16F, 4, true, false, true, 1.0f },
        { GL_RGBA16F, 4, true, true, false, 1.0f },
    };
    // A fixed seed repeats the same pixels on each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    QByteArray cases;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.format << " normal " << row.normal << " only " << row.sourceOnly);
        std::vector<float> dst(kPixels * 4), src(kPixels * 4), msk(kPixels * 4);
        for (uint32_t i = 0; i < kPixels; ++i) {
            // A premultiplied copy: colour at most its alpha (the first pixels transparent); the alpha of grey
            // channels is g.
            const float a = i < 4 ? 0.f : (i % 7 == 0 ? 1.f : unit(rng));
            const uint32_t alphaAt = row.components < 4 ? 1 : 3;
            for (uint32_t c = 0; c < 4; ++c) {
                dst[i * 4 + c] = unit(rng);
                // Scaling by a keeps colour at or below alpha: with a = 0.5, a draw of 0.8 stores
                // 0.4.
                src[i * 4 + c] = unit(rng) * a;
                // Each fifth pixel gets mask 0, which covers the case where the copy must not show
                // at all.
                msk[i * 4 + c] = i % 5 == 0 ? 0.f : unit(rng);
            }
            // Must follow the channel loop, which has just put a scaled random value in this
            // channel.
            src[i * 4 + alphaAt] = a;
        }
        auto d = tileOf(row.format, dst);
        auto s = tileOf(row.format, src);
        auto m = tileOf(GL_R8, msk);
        auto out = gridSurface(kEdge, kEdge, row.format);
        EngineCopyBlendProgramKey key;
        key.background = true;
        key.copy = true;
        key.mask = row.mask;
        key.sourceOnly = row.sourceOnly;
        key.components = row.components;
        key.normal = row.normal;
        OglUtils::OglProgram* program
            = context->programs().program(joined(copyBlendVertexPieces(key)), joined(copyBlendFragmentPieces(key)));
        ASSERT_TRUE(program && program->isLinked());
        // Without a mask the third reader wraps null, though the mask tile exists and is still
        // written to the case file.
        EngineSurfaceReader dr(d.get()), sr(s.get()), mr(row.mask ? m.get() : nullptr);
        {
            EngineTernaryPass pass({ &dr, &sr, &mr });
            beginTernaryPass(pass, { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, kEdge, kEdge), 0 },
                *program, EngineTernaryFold {});
            EngineFinishTileDraw draw(pass);
            OglUtils::setFloat(pass.binder->uniform("uopacity"), row.opacity);
            // The left half of the tile is the copy's rectangle.
            const float inside[4] = { 2.f, 1.f, 0.f, 0.f };
            OglUtils::setVec4(pass.binder->uniform("udst2srcnrm"), inside);
        }
        ASSERT_TRUE(out->tileAt(0, 0));
        // Each record is these eight int32 values, the opacity, then background, copy, mask and
        // output as floats. The script has to read them in this order.
        const std::array<int32_t, 8> head = { int32_t(row.components), row.normal ? 1 : 0, row.sourceOnly ? 1 : 0,
            row.mask ? 1 : 0, int32_t(kPixels), int32_t(kEdge), 0, 0 };
        cases.append(reinterpret_cast<const char*>(head.data()), int(sizeof head));
        cases.append(reinterpret_cast<const char*>(&row.opacity), int(sizeof(float)));
        for (const std::vector<float>& a : { sampled(*d), sampled(*s), sampled(*m), sampled(*out) })
            cases.append(reinterpret_cast<const char*>(a.data()), int(a.size() * sizeof(float)));
    }
    const QString path = QDir(testTempDir()).filePath(QStringLiteral("copy-blend.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(cases), cases.size());
    // Closing flushes the buffered bytes before the other process opens the file.
    file.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/copy_blend_oracle.py"), path, QStringLiteral("0.006") });
    // Also false when python3 can't be started, so a missing interpreter fails the test here.
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile::remove(path);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

TEST(EngineCopyBlendRuleTest, BlockClasses)
{
    struct Case
    {
        bool sourceOnly;
        // States of background, copy and mask, then the expected result. In { false, 1, 0, 3, 3 }
        // a varying mask mixes two different known values, so the block varies.
        uint32_t d, s, m, want;
    };
    const Case cases[] = {
        { true, 3, 1, 0, 1 }, // the copy's class alone
        { true, 0, 2, 3, 2 },
        { false, 2, 3, 0, 2 }, // no mask: the background
        { false, 1, 1, 3, 1 }, // a varying mask between equal known values
        { false, 0, 0, 3, 0 },
        { false, 2, 2, 3, 3 }, // two uniform blocks may hold different values
        { false, 1, 0, 3, 3 },
        { false, 0, 2, 1, 2 },
        { false, 3, 0, 2, 3 },
        { false, 0, 0, 1, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(copyBlendCellState(c.sourceOnly, c.d, c.s, c.m), c.want)
            << c.sourceOnly << " " << c.d << " " << c.s << " " << c.m;
}

// Every combination of the program's features passes the reference compiler.
TEST(EngineCopyBlendRuleTest, ReferenceCompilerAcceptsTheProgramTexts)
{
    if (!PaintEngine::Test::haveGlslangValidator())
        GTEST_SKIP() << "no glslangValidator";
    std::vector<std::pair<std::string, std::string>> stages;
    for (int bits = 0; bits < 32; ++bits)
        for (uint32_t components : { 1u, 2u, 4u }) {
            EngineCopyBlendProgramKey k;
            k.stencil = bits & 1;
            k.stencilPositions = bits & 2;
            k.background = true;
            k.copy = true;
            k.mask = bits & 4;
            k.sourceOnly = bits & 8;
            k.normal = (bits & 16) && components == 4;
            k.components = components;
            // Normals need four components. Going on would only repeat the key already built
            // without this bit.
            if ((bits & 16) && components != 4)
                continue;
            stages.emplace_back("frag", joined(copyBlendFragmentPieces(k)));
            // One vertex text per bit pattern is enough, giving 32, beside 32 + 16 + 16 = 64
            // fragment texts.
            if (components == 4)
                stages.emplace_back("vert", joined(copyBlendVertexPieces(k)));
        }
    PaintEngine::Test::expectStagesCompile(stages, "copyblend");
}

} // namespace
} // namespace Qvx::PaintEngine
