// The levels renderer drawn on the GPU: a table of settings and alpha treatments against a numpy model,
// with the values the model must agree on written out; the block classes it folds for packed inputs; and
// one compiled program per combination of features.
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/tiles/EngineRendererLevels.h"
#include "paintengine/src/tiles/EngineTileCopier.h"
#include "paintengine/src/tiles/EngineTileRendererLevels.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::PixelFormat;
using Test::TileContent;

// Draws the levels renderer over single tiles and checks it from four sides. Small float tiles are
// rendered, compared with a few values worked out by hand, then written with their settings to one
// binary file that a Python script judges as a whole. Renderers that are constructed but not drawn
// show which program pieces and uniforms the settings lead to, and how many distinct programs the
// feature combinations share. A larger packed tile shows which class the output's block map gives
// to a block, by the kind of content and mask it came from.
constexpr uint32_t kEdge = 16;
constexpr uint32_t kPixels = kEdge * kEdge;

const PixelFormat kRGBA32F { GL_RGBA32F, GL_RGBA, 4, "RGBA32F" };
const PixelFormat kRG32F { GL_RG32F, GL_RG, 2, "RG32F" };
const PixelFormat kR32F { GL_R32F, GL_RED, 1, "R32F" };

EngineLevelsParams params(std::array<float, 3> inMin, std::array<float, 3> inMax, std::array<float, 3> gamma,
    std::array<float, 3> outMin, std::array<float, 3> outMax, int32_t clamp = EngineLevelsParams::ClampNone)
{
    EngineLevelsParams p;
    p.inputMinimum = inMin;
    p.inputMaximum = inMax;
    p.gamma = gamma;
    p.outputMinimum = outMin;
    p.outputMaximum = outMax;
    p.clamp = clamp;
    return p;
}

// Levels that change nothing; tests copy this and alter one field, so a difference in the result
// comes from that field.
const EngineLevelsParams kIdentity = params({ 0, 0, 0 }, { 1, 1, 1 }, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 1, 1 });

// One value the output must hold: pixel, component, value.
struct Expect
{
    // Counted row by row in the kEdge x kEdge tile, so pixels 0 to 7 lie in the left half, where
    // the mask is zero.
    uint32_t pixel;
    // Index into the sampled RGBA of the pixel, not into the stored components: on a two-component
    // format 1 is the second stored value.
    uint32_t component;
    float value;
};

struct LevelsCase
{
    const char* name;
    PixelFormat format;
    EngineLevelsParams levels;
    LevelsAlpha alpha;
    bool mask;
    std::vector<float> firstPixels; // stored components, from pixel 0 on; the rest is noise in [-0.5, 1.5)
    // Values simple enough to check by hand; the remaining pixels are left to the numpy model.
    std::vector<Expect> expects;
};

class EngineLevelsTest : public Test::TilePassTest
{
protected:
    // Builds a grid that is a single tile, so tile (0, 0) holds the whole image and pixel indices
    // need no offset.
    std::unique_ptr<EngineTiledSurface> surfaceOf(const PixelFormat& f, const void* pixels)
    {
        auto s = gridSurface(kEdge, kEdge, f.internalFormat);
        s->tileAt(0, 0) = surfaceWith(kEdge, kEdge, f.internalFormat, pixels);
        return s;
    }
    // The whole tile as the programs sample it: RGBA, missing components 0, a missing alpha 1.
    std::vector<float> sampled(const EngineTiledSurface& s)
    {
        const EngineSurfaceRef& t = s.tileAt(0, 0);
        EXPECT_TRUE(t && t->isResident());
        // The expectation above does not stop the test, so a missing tile yields zeros of the
        // right size and the callers' indexing stays in range.
        if (!t)
            return std::vector<float>(kPixels * 4, 0.f);
        EXPECT_EQ(t->bounds(), EngineRect::make(0, 0, int32_t(kEdge), int32_t(kEdge)));
        return readRgba(t->texture().texture());
    }
};

// Appends one record of fixed layout: 32 bytes of name, eight int32, 19 floats, then the arrays.
// With the three arrays passed by the test, of 256 * 4 floats each, a record is 32 + 32 + 76 +
// 12288 = 12428 bytes. The record holds no byte lengths, so a change of order or size here has to
// be made in levels_oracle.py too.
void appendCase(QByteArray& out, const LevelsCase& c, const std::vector<std::vector<float>>& arrays)
{
    char name[32] = {};
    // Copies at most 31 characters, so the zeroed buffer keeps a terminating zero and a longer
    // name is cut instead of shifting the fields behind it.
    std::strncpy(name, c.name, sizeof name - 1);
    out.append(name, int(sizeof name));
    // Component count, alpha mode, clamp, mask flag and pixel count; three zeros fill the header
    // up to 32 bytes.
    const std::array<int32_t, 8> head
        = { int32_t(c.format.components), c.alpha.mode, c.levels.clamp, c.mask ? 1 : 0, int32_t(kPixels), 0, 0, 0 };
    out.append(reinterpret_cast<const char*>(head.data()), int(sizeof head));
    std::vector<float> f;
    // Five settings of three floats in this order, followed by the four of the background.
    for (const std::array<float, 3>* v : { &c.levels.inputMinimum, &c.levels.inputMaximum, &c.levels.gamma,
             &c.levels.outputMinimum, &c.levels.outputMaximum })
        f.insert(f.end(), v->begin(), v->end());
    f.insert(f.end(), c.alpha.background.begin(), c.alpha.background.end());
    out.append(reinterpret_cast<const char*>(f.data()), int(f.size() * sizeof(float)));
    for (const std::vector<float>& a : arrays)
        out.append(reinterpret_cast<const char*>(a.data()), int(a.size() * sizeof(float)));
}

// Each row is drawn over one float tile (and an 8-bit mask, zero in its left half) and checked by the
// numpy model; the values written in the row are checked here as well.
TEST_F(EngineLevelsTest, SettingsAndAlphaTreatmentsMatchTheModel)
{
    const LevelsAlpha none;
    const LevelsAlpha extract { LevelsAlpha::Extract, { 0, 0, 0, 0 } };
    // The three colour components differ so that their mean, 0.6, is distinct from the first: a
    // one-value background taken from the wrong place shows up.
    const LevelsAlpha matte { LevelsAlpha::Matte, { 0.9f, 0.6f, 0.3f, 1.0f } };
    const EngineLevelsParams gamma2 = params({ 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 0, 0, 0 }, { 1, 1, 1 });
    // Some rows traced: the grey row averages its settings to minimum 0.3 and gamma 2, so 0.3
    // becomes 0 while the second component stays 0.5. Extraction on one component reads the
    // missing alpha as 1, and an input maximum of 2 makes that 0.5. The matte comes before the
    // levels: alpha 0 shows the background 0.9, and gamma 2 turns it into 0.81. In the rows "mask"
    // and "step in the means" the listed pixels lie where the mask is zero, so they keep their
    // content.
    const std::vector<LevelsCase> cases = {
        { "identity", kRGBA32F, kIdentity, none, false, { 0.25f, -0.5f, 1.25f, 0.5f },
            { { 0, 1, -0.5f }, { 0, 2, 1.25f } } },
        { "missing levels", kRG32F, EngineLevelsParams::fromDocument(nullptr), none, false, { 0.75f, 0.5f },
            { { 0, 0, 0.75f }, { 0, 1, 0.5f } } },
        { "gamma keeps the sign", kRGBA32F, gamma2, none, false, { 0.25f, -0.25f, 0.5f, 1.0f },
            { { 0, 0, 0.0625f }, { 0, 1, -0.0625f }, { 0, 2, 0.25f }, { 0, 3, 1.0f } } },
        { "input saturate", kRGBA32F,
            params({ 0, 0, 0 }, { 1, 1, 1 }, { 1, 1, 1 }, { 0.2f, 0.2f, 0.2f }, { 0.6f, 0.6f, 0.6f },
                EngineLevelsParams::ClampInputSaturate),
            none, false, { 1.5f, -1.0f, 0.5f, 1.0f }, { { 0, 0, 0.6f }, { 0, 1, 0.2f }, { 0, 2, 0.4f } } },
        { "grey means", kRG32F, params({ 0, 0.3f, 0.6f }, { 1, 1, 1 }, { 1, 2, 3 }, { 0, 0, 0 }, { 1, 1, 1 }), none,
            false, { 0.3f, 0.5f, 1.0f, 1.0f }, { { 0, 0, 0.0f }, { 0, 1, 0.5f }, { 1, 0, 1.0f } } },
        { "mask", kRGBA32F, gamma2, none, true, { 0.5f, 0.25f, 0.75f, 1.0f },
            { { 0, 0, 0.5f }, { 0, 1, 0.25f }, { 0, 2, 0.75f } } },
        { "extract on one component", kR32F, params({ 0, 0, 0 }, { 2, 2, 2 }, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 1, 1 }),
            extract, false, { 0.0f, 0.3f }, { { 0, 0, 0.5f }, { 1, 0, 0.5f } } },
        { "matte on one component", kR32F, kIdentity, matte, false, { 0.3f }, { { 0, 0, 0.3f } } },
        { "extract", kRGBA32F, kIdentity, extract, true, {}, {} },
        { "matte", kRGBA32F, gamma2, matte, false, { 1.0f, 1.0f, 1.0f, 0.0f }, { { 0, 0, 0.81f }, { 0, 3, 1.0f } } },
        { "matte on grey", kRG32F, kIdentity, matte, true, { 0.2f, 0.0f }, { { 0, 0, 0.6f }, { 0, 1, 1.0f } } },
        // An empty input range: a step at the input minimum, then the output range.
        { "step in one component", kRGBA32F,
            params({ 0.5f, 0, 0 }, { 0.5f, 1, 1 }, { 1, 1, 1 }, { 0.2f, 0, 0 }, { 0.8f, 1, 1 }), none, false,
            { 0.5f, 0.5f, 0.5f, 1.0f, 0.49f, 0.0f, 0.0f, 0.0f }, { { 0, 0, 0.8f }, { 0, 1, 0.5f }, { 1, 0, 0.2f } } },
        { "step in the means", kRG32F,
            params({ 0.2f, 0.4f, 0.6f }, { 0.6f, 0.4f, 0.2f }, { 2, 2, 2 }, { 0, 0, 0 }, { 1, 1, 1 }), none, true,
            { 0.4f, 0.5f, 0.39f, 1.0f }, { { 0, 0, 0.4f }, { 1, 0, 0.39f } } },
    };

    std::vector<uint8_t> maskBytes(kPixels);
    // A fixed seed makes runs repeatable. The generator is shared by the mask and all rows, so a
    // row added in the middle changes the noise of the rows after it.
    std::mt19937 rng(5);
    // Zero for x below 8 and random bytes for the rest, so that one masked draw covers full,
    // partial and no effect.
    for (uint32_t i = 0; i < kPixels; ++i)
        maskBytes[i] = (i % kEdge) < kEdge / 2 ? 0 : uint8_t(rng());
    auto maskSurface = surfaceOf(PaintEngine::Test::kR8, maskBytes.data());
    const std::vector<float> maskSampled = sampled(*maskSurface);

    QByteArray data;
    for (const LevelsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with noise first and then overwritten from the start. The count is in stored
        // components: on a two-component format four listed values are pixels 0 and 1.
        std::vector<float> values(kPixels * c.format.components);
        std::uniform_real_distribution<float> noise(-0.5f, 1.5f);
        for (float& v : values)
            v = noise(rng);
        std::copy(c.firstPixels.begin(), c.firstPixels.end(), values.begin());
        auto content = surfaceOf(c.format, values.data());
        auto out = gridSurface(kEdge, kEdge, c.format.internalFormat);
        EngineSurfaceReader contentReader(content.get());
        EngineSurfaceReader maskReader(maskSurface.get());
        {
            // The renderer keeps to this inner scope and is gone before its output is read back.
            EngineTileRendererLevels r(out.get(), &contentReader, c.mask ? &maskReader : nullptr, c.levels, c.alpha);
            ASSERT_TRUE(r.state.program);
            EXPECT_EQ(r.tileLayout().columns, 1);
            r.renderTile({ 0, 0 });
        }
        const std::vector<float> got = sampled(*out);
        for (const Expect& e : c.expects)
            EXPECT_NEAR(got[e.pixel * 4 + e.component], e.value, 1e-5f) << "pixel " << e.pixel << " c " << e.component;
        // The noise reaches below zero, where a plain pow() in GLSL is undefined, so a wrong
        // treatment of the sign could leave NaN. The index turns a stored component into its place
        // in RGBA: component 3 of a two-component tile is pixel 1, second value, which is entry 5.
        for (uint32_t i = 0; i < kPixels * c.format.components; ++i)
            ASSERT_TRUE(std::isfinite(got[(i / c.format.components) * 4 + i % c.format.components])) << i;
        // The content is read back through a texture so that the model sees missing components
        // filled in as the program does. Without a mask an array of ones is written, which keeps
        // the record's size the same.
        appendCase(data, c, { sampled(*content), c.mask ? maskSampled : std::vector<float>(kPixels * 4, 1.f), got });
    }
    const QString path = QDir(testTempDir()).filePath(QStringLiteral("levels-cases.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
    // Closing flushes what is still buffered before the script opens the file.
    file.close();
    QProcess p;
    // The arguments are the case file and, as text, the tolerance 2e-5; one process judges all the
    // rows together.
    p.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/levels_oracle.py"), path, QStringLiteral("2e-5") });
    // Waits at most two minutes, and is also false when the interpreter cannot be started.
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile::remove(path);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

// What the program is assembled from: the gamma piece only when a gamma differs from 1 (NaN included), the
// means on fewer than four components, and the alpha treatment as adjusted for the component count.
TEST_F(EngineLevelsTest, ConstructionDecidesPiecesAndUniforms)
{
    auto rgba = gridSurface(kEdge, kEdge, GL_RGBA8);
    auto rg = gridSurface(kEdge, kEdge, GL_RG8);
    auto r = gridSurface(kEdge, kEdge, GL_R8);
    EngineSurfaceReader source(rgba.get());
    const LevelsAlpha matte { LevelsAlpha::Matte, { 0.9f, 0.6f, 0.3f, 0.5f } };
    const LevelsAlpha extract { LevelsAlpha::Extract, {} };

    // A feature that is off leaves a bare newline in its slot instead of dropping the piece, so
    // the index of each define is fixed and can be tested: 1 is the source, 3 the means, 4 the
    // gamma, 5 extraction, 6 the matte.
    const EngineRendererLevels identity(rgba.get(), &source, nullptr, kIdentity, {});
    EXPECT_EQ(identity.fragmentPieces().size(), 9u);
    EXPECT_EQ(identity.vertexPieces().size(), 4u);
    EXPECT_EQ(identity.fragmentPieces()[1], "#define QVX_SL_SRC0 \n");
    for (size_t i = 2; i < 8; ++i)
        EXPECT_EQ(identity.fragmentPieces()[i], "\n") << i;
    EXPECT_TRUE(identity.zeroPreserving);
    EXPECT_FALSE(identity.hasGamma);

    // NaN compares unequal to 1 but is neither above nor below it, so the choice of the gamma
    // piece has to rest on inequality.
    EngineLevelsParams nanGamma = kIdentity;
    nanGamma.gamma[1] = std::nanf("");
    const EngineRendererLevels withNan(rgba.get(), nullptr, nullptr, nanGamma, {});
    EXPECT_TRUE(withNan.hasGamma);
    EXPECT_EQ(withNan.fragmentPieces()[4], "#define QVX_SL_HASGAMMA \n");
    // This renderer was given a null source, so the source slot is empty in the fragment and in
    // the vertex stage.
    EXPECT_EQ(withNan.fragmentPieces()[1], "\n");
    EXPECT_EQ(withNan.vertexPieces()[1], "\n");

    const EngineLevelsParams grey = params({ 0, 0.3f, 0.6f }, { 1, 1, 1 }, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 1, 1 });
    const EngineRendererLevels two(rg.get(), &source, nullptr, grey, matte);
    EXPECT_EQ(two.components, 2u);
    EXPECT_EQ(two.fragmentPieces()[3], "#define QVX_SL_GRAYSCALE \n");
    // The means of the settings: (0 + 0.3 + 0.6) / 3 = 0.3 for the minimum, and 1 / (1 - 0.3) =
    // 1.4286 for the inverse range. An input of 0 then lands at -0.3 / 0.7, so zero is not
    // preserved.
    EXPECT_NEAR(two.uniforms().inputMinimum[0], 0.3f, 1e-6f);
    EXPECT_NEAR(two.uniforms().inputInvDiff[0], 1.0f / 0.7f, 1e-5f);
    EXPECT_FALSE(two.zeroPreserving);
    // On two components the first value becomes the mean colour 0.6 and the second, where such a
    // format stores alpha, becomes 1; the last two keep what was passed.
    const std::array<float, 4> greyBackground { 0.6f, 1.0f, 0.3f, 0.5f };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(two.alpha.background[i], greyBackground[i], 1e-6f) << i;
    EXPECT_EQ(two.fragmentPieces()[6], "#define QVX_SL_MATTEA \n");

    // With one component there is no stored alpha to extract, so the mode turns into a matte on
    // white, while the text still carries both the extraction and the matte define.
    const EngineRendererLevels oneExtract(r.get(), &source, nullptr, kIdentity, extract);
    EXPECT_EQ(oneExtract.alpha.mode, LevelsAlpha::Matte);
    EXPECT_EQ(oneExtract.alpha.background, (std::array<float, 4> { 1, 1, 1, 1 }));
    EXPECT_EQ(oneExtract.fragmentPieces()[5], "#define QVX_SL_EXTRACTA \n");
    EXPECT_EQ(oneExtract.fragmentPieces()[6], "#define QVX_SL_MATTEA \n");
    const EngineRendererLevels oneMatte(r.get(), &source, nullptr, kIdentity, matte);
    EXPECT_EQ(oneMatte.alpha.mode, LevelsAlpha::None);
    EXPECT_EQ(oneMatte.fragmentPieces()[6], "\n");

    // An empty range is a step, and a step does not keep zero at zero.
    const EngineLevelsParams flat = params({ 0, 0, 0 }, { 0, 1, 1 }, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 1, 1 });
    const EngineRendererLevels step(rgba.get(), &source, nullptr, flat, {});
    // The first component has the range 0 to 0, whose inverse would divide by zero: it is set to 0
    // and the step flag to 1. The step includes its edge, so an input of 0 already gives the upper
    // value.
    EXPECT_EQ(step.uniforms().inputStep, (std::array<float, 3> { 1, 0, 0 }));
    EXPECT_EQ(step.uniforms().inputInvDiff, (std::array<float, 3> { 0, 1, 1 }));
    EXPECT_FALSE(step.zeroPreserving);
}

// Every combination of the features links on the driver, and equal features share one program.
TEST_F(EngineLevelsTest, EachFeatureCombinationIsOneProgram)
{
    // Holds addresses, so two renderers count as one program when they were handed the same
    // object, not merely an equal text.
    std::set<const OglUtils::OglProgram*> programs;
    const GLenum formats[] = { GL_R8, GL_RG8, GL_RGBA16F };
    for (GLenum format : formats) {
        auto out = gridSurface(kEdge, kEdge, format);
        auto in = gridSurface(kEdge, kEdge, format);
        EngineSurfaceReader reader(in.get());
        // Three alpha modes by eight feature sets over three formats make 72 combinations; bit 0
        // is gamma, bit 1 the clamp and bit 2 the mask, for which the content's reader is simply
        // passed again.
        for (int32_t mode = 0; mode < 3; ++mode)
            for (int bits = 0; bits < 8; ++bits) {
                EngineLevelsParams p = kIdentity;
                p.gamma[0] = (bits & 1) ? 2.2f : 1.0f;
                p.clamp = (bits & 2) ? EngineLevelsParams::ClampInputSaturate : EngineLevelsParams::ClampNone;
                const EngineRendererLevels a(out.get(), &reader, (bits & 4) ? &reader : nullptr, p, { mode, {} });
                const EngineRendererLevels b(out.get(), &reader, (bits & 4) ? &reader : nullptr, p, { mode, {} });
                ASSERT_TRUE(a.program) << format << " mode " << mode << " bits " << bits;
                EXPECT_EQ(a.program, b.program);
                programs.insert(a.program);
            }
    }
    // One and two components share their texts but for the alpha treatment; on one component a matte alone
    // is no treatment and extraction is a white matte too: 24 programs for four components, 24 for two, and
    // 8 more (extraction) for one.
    EXPECT_EQ(programs.size(), size_t(24 + 24 + 8));
}

// Block classes folded from packed inputs: a zero block stays zero under levels that keep zero at zero,
// whether the mask is full or absent, and gets a value once the output minimum is not zero; varying blocks
// stay varying; masked-out blocks keep the content's class.
TEST_F(EngineLevelsTest, PackedInputsFoldBlockClasses)
{
    // With blocks of 16 pixels this is a map of 16 x 16 blocks.
    const uint32_t w = 256;
    const EngineRect bounds = EngineRect::make(0, 0, int32_t(w), int32_t(w));
    const TileContent content = PaintEngine::Test::randomTile(w, w, 4, bounds, 17, 30);
    TileContent fullMask = PaintEngine::Test::randomTile(w, w, 4, bounds, 3, 0);
    // The random tile serves as a ready-made container: pixels and block kinds are both
    // overwritten, and they must agree, since the tile is packed from this description.
    std::fill(fullMask.pixels.begin(), fullMask.pixels.end(), uint8_t(255));
    std::fill(fullMask.blockKinds.begin(), fullMask.blockKinds.end(), uint8_t(1));
    TileContent halfMask = fullMask;
    // Clears the left eight block columns, again in both places: the kind becomes 0 and the 16
    // pixel rows of the block, 16 pixels of 4 bytes each, become zero.
    for (uint32_t by = 0; by < w / 16; ++by)
        for (uint32_t bx = 0; bx < w / 32; ++bx) {
            halfMask.blockKinds[by * (w / 16) + bx] = 0;
            for (uint32_t y = 0; y < 16; ++y)
                std::memset(halfMask.at(bx * 16, by * 16 + y), 0, 16 * 4);
        }

    struct Row
    {
        const char* name;
        const TileContent* mask;
        float outputMinimum;
        int32_t mode;
        // The classes are 0 for zero, 2 for one value and 3 for varying. Blocks of ones are
        // expected as 2 even under identity levels, not as the class 1 they had in the content.
        uint32_t fromZero, fromOne, fromValue, fromNoise; // the class of each kind of content block
        bool maskedKeepsContent; // left half of the tile
    };
    // In the last row the mask is half empty too, yet the left half is expected to have the same
    // classes as the right, so the flag is false there.
    const std::vector<Row> rows = {
        { "no mask", nullptr, 0.0f, 0, 0, 2, 2, 3, false },
        { "full mask", &fullMask, 0.0f, 0, 0, 2, 2, 3, false },
        { "output minimum", &fullMask, 0.2f, 0, 2, 2, 2, 3, false },
        { "half mask", &halfMask, 0.2f, 0, 2, 2, 2, 3, true },
        { "extract", &halfMask, 0.0f, LevelsAlpha::Extract, 2, 2, 2, 3, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto in = gridSurface(w, w, GL_RGBA8);
        in->tileAt(0, 0) = packedTile(content, GL_RGBA8);
        // Made for each row because the reader below needs a surface; without a mask it stays
        // empty and the renderer gets a null pointer instead.
        auto mask = gridSurface(w, w, GL_RGBA8);
        if (row.mask)
            mask->tileAt(0, 0) = packedTile(*row.mask, GL_RGBA8);
        ASSERT_TRUE(in->tileAt(0, 0) && (!row.mask || mask->tileAt(0, 0)));
        auto out = gridSurface(w, w, GL_RGBA8);
        EngineSurfaceReader inReader(in.get());
        EngineSurfaceReader maskReader(mask.get());
        EngineLevelsParams p = kIdentity;
        p.outputMinimum = { row.outputMinimum, row.outputMinimum, row.outputMinimum };
        EngineTileRendererLevels(out.get(), &inReader, row.mask ? &maskReader : nullptr, p, { row.mode, {} })
            .renderTile({ 0, 0 });
        const EngineSurfaceRef& tile = out->tileAt(0, 0);
        ASSERT_TRUE(tile);
        ASSERT_TRUE(tile->isPacked());
        const EngineTileMap& map = *tile->tileMap();
        ASSERT_EQ(map.blockSize(), 16u);
        size_t wrong = 0;
        for (uint32_t by = 0; by < w / 16; ++by)
            for (uint32_t bx = 0; bx < w / 16; ++bx) {
                const uint32_t kind = content.kind(bx, by);
                uint32_t want = kind == 0 ? row.fromZero
                    : kind == 1           ? row.fromOne
                    : kind == 2           ? row.fromValue
                                          : row.fromNoise;
                if (row.maskedKeepsContent && bx < w / 32)
                    want = kind;
                // The map has its own origin and may cover less than the tile; a block outside it
                // keeps class 0, as set below.
                const int32_t x = int32_t(bx) - map.originX();
                const int32_t y = int32_t(by) - map.originY();
                uint32_t got = 0;
                // Two bits per block, sixteen blocks per word, rows starting on a new word: block
                // x = 18 is in word 1 of its row, at bit 2 * 2 = 4.
                if (x >= 0 && y >= 0 && x < int32_t(map.columns()) && y < int32_t(map.rows()))
                    got = (map.states()[uint32_t(y) * map.wordsPerRow() + uint32_t(x) / 16] >> (2 * (uint32_t(x) % 16)))
                        & 3u;
                // The counter is raised for each mismatch, but the short circuit prints the first
                // one alone, so a broken map does not flood the log.
                if (got != want && wrong++ == 0)
                    ADD_FAILURE() << "block " << bx << "," << by << " of kind " << kind << ": class " << got << " want "
                                  << want;
            }
        EXPECT_EQ(wrong, 0u);
        // The pixels of a zero block under the output minimum: 0.2 in the colour, the content's alpha 0.
        EngineSurfaceReader outReader(out.get());
        auto plain = gridSurface(w, w, GL_RGBA8);
        // Copies the packed result into a plain texture so that bytes can be read by pixel
        // position.
        EngineTileCopier(plain.get(), &outReader, context->programs()).copyTile(out->tileRect(0, 0));
        const std::vector<uint8_t> px = readPlainTile(*plain->tileAt(0, 0), w, w, PaintEngine::Test::kRGBA8);
        // Looks at the right half, where no row has an empty mask, and at the first zero block of
        // a block row, because the break leaves the inner loop.
        for (uint32_t by = 0; by < w / 16; ++by)
            for (uint32_t bx = w / 32; bx < w / 16; ++bx)
                if (content.kind(bx, by) == 0 && row.mode == 0) {
                    const uint8_t* p0 = &px[(size_t(by * 16 + 3) * w + bx * 16 + 5) * 4];
                    // An output minimum of 0.2 gives 51, and 0 gives 0.
                    const uint8_t c = uint8_t(std::lround(row.outputMinimum * 255));
                    EXPECT_EQ(std::vector<uint8_t>(p0, p0 + 4), (std::vector<uint8_t> { c, c, c, 0 }))
                        << bx << "," << by;
                    break;
                }
    }
}

} // namespace
} // namespace Qvx::PaintEngine
