// The brush blend programs drawn by a three-input test renderer over real node outputs (16 x 16, half-float
// targets) and compared per pixel with references of the normal combine and the straight-colour blend
// written here; and every variant through the reference compiler.
#include "paintengine/src/tiles/EngineBrushBlendPrograms.h"

#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/FloatTileFixture.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <array>
#include <boost/optional.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Testing::TestGraph;
using Testing::TestNode;

// Checks the normal and colour brush programs against CPU references, then checks their source
// text. A test describes its layers in a BlendRun; draw plans a small graph, uploads the layers as
// producer outputs, renders one tile through TestBrushBlendRenderer and reads it back as four
// floats a pixel. The same layers pass through sampled, which mimics texture reads, and then
// through the reference function, and expectNear compares both results. The last two tests need no
// drawing: they look at the order of the program pieces and compile the joined variants with an
// external validator.
constexpr int32_t kSizeLog2 = 4;
constexpr uint32_t kPixels = 256;
// stencilTexture fills its GL_R8 texture with the byte 128, which a shader samples as 128 / 255,
// about 0.502.
constexpr float kStencilValue = 128.f / 255.f;

using Format = Test::FloatFormat;
using Test::kR16F;
using Test::kRG16F;
using Test::kRGBA16F;

using Vec4 = std::array<float, 4>;
using Vec3 = std::array<float, 3>;

// A layer of pixels as the programs sample them: missing components 0, a missing alpha 1; absent is zeros.
std::vector<Vec4> sampled(const std::vector<float>& stored, uint32_t components)
{
    // Follows the GL rule for textures with fewer channels: a stored pair (r, g) is sampled as (r,
    // g, 0, 1), a single value as (r, 0, 0, 1).
    std::vector<Vec4> v(kPixels, Vec4 { 0.f, 0.f, 0.f, 0.f });
    for (uint32_t i = 0; i < kPixels; ++i) {
        for (uint32_t c = 0; c < components; ++c)
            v[i][c] = stored[i * components + c];
        if (components < 4)
            v[i][3] = 1.f;
    }
    return v;
}

// --- The references, from the definitions of the two programs. ---

Vec3 normalizeSafe(const Vec3& v)
{
    // The length is taken in double to keep the reference more exact than the shader. A zero
    // vector has no direction and becomes the flat normal +z, returned before the division by l.
    const double l = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (v[0] == 0.f && v[1] == 0.f && v[2] == 0.f)
        return { 0.f, 0.f, 1.f };
    return { float(v[0] / l), float(v[1] / l), float(v[2] / l) };
}

// The tilt angle scaled by a, the azimuth kept.
Vec3 fadeFlat(Vec3 n, float a)
{
    // The square root is the sine of the old tilt, so k rescales x and y to the sine of the new
    // one and the length stays 1. For (0.6, 0, 0.8) and a = 0.5 the tilt drops from 36.87 to 18.43
    // degrees, giving about (0.316, 0, 0.949). A normal with z = 1 is skipped because that sine
    // would be 0.
    if (a < 1.f && n[2] < 1.f) {
        const double phi = double(a) * std::acos(double(n[2]));
        const double k = std::sin(phi) / std::sqrt(1.0 - double(n[2]) * n[2]);
        n[0] = float(n[0] * k);
        n[1] = float(n[1] * k);
        n[2] = float(std::cos(phi));
    }
    return n;
}

// Maps stored [0, 1] values to [-1, 1] and lets alpha flatten the result. Alpha 0 and the centre
// value 0.5 in all three channels both give the flat normal. For example (1, 0.5, 0.5) with alpha
// 0.5 points along x, is tilted back from 90 to 45 degrees and gives (0.707, 0, 0.707).
Vec3 decodeStored(const Vec4& v)
{
    const Vec3 u { 2.f * v[0] - 1.f, 2.f * v[1] - 1.f, 2.f * v[2] - 1.f };
    if (u[0] * v[3] == 0.f && u[1] * v[3] == 0.f && u[2] * v[3] == 0.f)
        return { 0.f, 0.f, 1.f };
    return fadeFlat(normalizeSafe(u), v[3]);
}

// Takes the source in one of two encodings, turns it into a unit normal whose alpha is the
// coverage, and combines it with the decoded destination. Coverage 0 makes the source flat, which
// leaves the destination's direction unchanged.
Vec4 normalReference(Vec4 src, const Vec4& dst, float coverage, bool rgaNormal)
{
    // A texel of four zeros means no source: it becomes flat with alpha 0, and coverage is not
    // applied to it.
    if (src == Vec4 { 0.f, 0.f, 0.f, 0.f }) {
        src = { 0.f, 0.f, 1.f, 0.f };
    } else {
        Vec3 n { src[0], src[1], src[2] };
        if (rgaNormal) {
            // In this encoding the fourth channel carries 1 - z rather than an opacity, so 0.25
            // there means z = 0.75.
            n[2] = 1.f - src[3];
        } else {
            // Undoes the scale and then the premultiplication: 8192 with alpha 0.5 gives 0.25,
            // then 0.5. Alpha 0 skips the second division.
            for (float& c : n) {
                c /= 32768.f;
                if (src[3] != 0.f)
                    c /= src[3];
            }
        }
        n = normalizeSafe(n);
        // From here alpha means coverage; what the source stored in that channel has served its
        // purpose above.
        src[3] = coverage;
        if (src[3] < 1.f)
            n = fadeFlat(n, src[3]);
        src = { n[0], n[1], n[2], src[3] };
    }
    const Vec3 d = decodeStored(dst);
    // Adding x and y while multiplying z makes the flat normal (0, 0, 1) neutral on either side:
    // with a flat source the sum is d itself, with a flat destination it is the source.
    const Vec3 c = normalizeSafe({ d[0] + src[0], d[1] + src[1], d[2] * src[2] });
    // The direction returns to the [0, 1] range, but alpha is only a flag: 1 when either side had
    // any, otherwise 0.
    return { 0.5f * c[0] + 0.5f, 0.5f * c[1] + 0.5f, 0.5f * c[2] + 0.5f, dst[3] + src[3] > 0.f ? 1.f : 0.f };
}

// Straight-alpha blend of the un-premultiplied source over the destination; one component: a plain mix.
Vec4 colourReference(Vec4 src, const Vec4& dst, float coverage, uint32_t outputComponents, bool sourceRG)
{
    // One or two output components mean a single colour channel. The source's alpha then sits in
    // green if the source has two channels, and in the fourth channel otherwise.
    const bool grey = outputComponents <= 2;
    const float srcAlpha = grey && sourceRG ? src[1] : src[3];
    const int colours = grey ? 1 : 3;
    // Un-premultiplies the colour: 0.4 with alpha 0.5 becomes 0.8. Where alpha is 0 the colour is
    // left as it is, since its weight below is 0 anyway.
    if (srcAlpha != 0.f)
        for (int c = 0; c < colours; ++c)
            src[size_t(c)] /= srcAlpha;
    const float a = srcAlpha * coverage;
    Vec4 out { 0.f, 0.f, 0.f, 0.f };
    // Without a destination alpha the result is a mix by a: from 0.2 towards 0.8 with a = 0.25
    // gives 0.35.
    if (outputComponents == 1) {
        out[0] = dst[0] + (src[0] - dst[0]) * a;
        return out;
    }
    const float dstAlpha = grey ? dst[1] : dst[3];
    // What the source leaves of the destination's alpha. With a = 0.25 and destination alpha 0.5,
    // f is 0.375 and the result alpha 0.625; colours 0.2 and 0.8 then give (0.2 * 0.375 + 0.8 *
    // 0.25) / 0.625 = 0.44.
    const float f = (1.f - a) * dstAlpha;
    const float resultAlpha = a + f;
    // Nothing on either side: return zeros before the division by the result alpha.
    if (resultAlpha == 0.f)
        return out;
    for (int c = 0; c < colours; ++c)
        out[size_t(c)] = (dst[size_t(c)] * f + src[size_t(c)] * a) / resultAlpha;
    out[grey ? 1 : 3] = resultAlpha;
    return out;
}

// A three-input renderer that draws one of the two programs over the whole tile.
class TestBrushBlendRenderer : public EngineTileRendererTernaryBase
{
public:
    // The caller sets only the projection and stencil options in the key. The input flags and
    // component counts are filled in from the surfaces the base class found, so producers must
    // have their outputs before a renderer is constructed, and the program must be built after
    // those fields are set.
    TestBrushBlendRenderer(const EngineTileRendererContext& context, bool normalProgram, EngineBrushBlendProgramKey k,
        float opacity, GLuint stencil)
        : EngineTileRendererTernaryBase(context)
        , key(k)
        , opacity_(opacity)
        , stencil_(stencil)
    {
        key.destination = input0.surface != nullptr;
        key.source = input1.surface != nullptr;
        key.mask = input2.surface != nullptr;
        key.outputComponents = OglUtils::internalFormatInfo(output.surface().desc().internalFormat).count;
        // Without a source surface there is no format to ask, and the key keeps the count it came
        // with.
        if (input1.surface)
            key.sourceComponents = OglUtils::internalFormatInfo(input1.surface->desc().internalFormat).count;
        program = buildTileProgram(
            normalProgram ? BrushBlendText::normalFragmentPieces(key) : BrushBlendText::colourFragmentPieces(key),
            key.stencilAtBlend);
    }
    // Draws the full tile in one pass. The order matters: the tile is begun, the pass is bound and
    // drawn, and only then is the changed area reported and the tile ended.
    void renderTile(EngineTilePosition tile) override
    {
        EngineTileOutputWriter::Tile t = output.beginTile(tile);
        const EngineRect all = outputTileRect();
        EngineTernaryPass pass(readers());
        beginTernaryPass(pass, { &output.surface(), output.tileRect(tile), all, EngineTilePassDesc::UnpackedOutput },
            *program, [](const EngineRect& blocks, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>&) {
                // One 32-bit word serves sixteen blocks of a row and each row starts a new word,
                // so a width of 17 blocks needs two words a row.
                const uint32_t words = uint32_t(blocks.width() + 15) / 16 * uint32_t(blocks.height());
                for (uint32_t i = 0; i < words; ++i)
                    flags[i] = 0xFFFFFFFFu; // every block varies
                return 0;
            });
        // Bound only when the program has a stencil. Being declared after the pass, the binding is
        // released before the pass and its binder, and it outlives the draw block below.
        boost::optional<OglUtils::OglProgram::TextureBinding> stencil;
        if (key.stencilAtBlend)
            stencil.emplace(*pass.binder, "ustencilsmp", stencil_);
        {
            // The uniforms are set while this object lives; its block closes before the change is
            // reported.
            EngineFinishTileDraw draw(pass);
            OglUtils::setFloat(pass.binder->uniform("uopacity"), opacity_);
            if (key.stencilAtBlend) {
                const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
                const float postr[4] = { 1.f, 1.f, 0.f, 0.f };
                // Equals the 4 x 4 size of the texture made by stencilTexture.
                const float size[2] = { 4.f, 4.f };
                OglUtils::setMat4(pass.binder->uniform("uprojmat"), identity);
                OglUtils::setVec4(pass.binder->uniform("ustencilpostr"), postr);
                OglUtils::setVec2(pass.binder->uniform("ustencilsize"), size);
            }
        }
        output.reportChanged(t, all);
        output.endTile(t);
    }

    EngineBrushBlendProgramKey key;
    // Readable from outside so that draw can check the link before rendering; nothing here frees
    // it.
    OglUtils::OglProgram* program = nullptr;

private:
    float opacity_;
    GLuint stencil_;
};

// The brush blend node of a frame over producers of destination, source and coverage.
struct BrushGraph : Test::FloatTileInputs
{
    BrushGraph(bool withDestination, bool withSource, bool withMask)
        : brush(&g.owner, 0)
        , inputs { withDestination, withSource, withMask }
    {
    }
    // Hides the base's plan and calls it with this graph's node, so that only the inputs asked for
    // at construction take part.
    void plan() { FloatTileInputs::plan(brush, inputs[0], inputs[1], inputs[2]); }
    TestNode brush;
    std::array<bool, 3> inputs;
};

// One drawn case: the layers given (empty vectors for absent inputs), the result read back.
struct BlendRun
{
    // An empty vector stands for an input that is not connected, which is how the key's input
    // flags come to be off.
    std::vector<float> destination, source, mask;
    // This is the destination's format too: draw uploads the destination layer in it.
    const Format* output = &kRGBA16F;
    const Format* sourceFormat = &kRGBA16F;
    bool normalProgram = false;
    // Chooses the signed, scaled source encoding for the normal program; when false the fourth
    // channel holds 1 - z.
    bool projection = false;
    bool stencil = false;
    float opacity = 1.f;
};

class EngineBrushBlendProgramsTest : public PaintEngine::Test::FloatTileTest
{
protected:
    // The stencil goes back to the context before the base fixture is torn down, as the context is
    // still needed for it.
    void TearDown() override
    {
        if (stencil_.id)
            context->releaseTexture(stencil_);
        PaintEngine::Test::FloatTileTest::TearDown();
    }
    // A 4 x 4 stencil of one value, sampled without mip levels.
    GLuint stencilTexture()
    {
        // Made on first use and kept for the rest of the test, so several stencil cases share one
        // texture.
        if (!stencil_.id) {
            stencil_ = context->acquireTexture(descOf(4, 4, GL_R8));
            const std::vector<uint8_t> px(16, 128);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glBindTexture(GL_TEXTURE_2D, stencil_.id);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RED, GL_UNSIGNED_BYTE, px.data());
            // The default minifying filter needs mip levels, and this texture has level 0 alone;
            // linear filtering and a maximum level of 0 make it complete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glBindTexture(GL_TEXTURE_2D, 0);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        }
        return stencil_.id;
    }
    // Draws the case and returns the 16 x 16 result, 4 floats a pixel.
    std::vector<Vec4> draw(const BlendRun& run)
    {
        BrushGraph bg(!run.destination.empty(), !run.source.empty(), !run.mask.empty());
        bg.plan();
        if (!run.destination.empty())
            giveOutput(*bg.d, *run.output, run.destination);
        if (!run.source.empty())
            giveOutput(*bg.s, *run.sourceFormat, run.source);
        if (!run.mask.empty())
            giveOutput(*bg.m, kR16F, run.mask);
        EngineTileRendererContext c;
        c.renderContext = context.get();
        c.pool = pool.get();
        c.node = &bg.brush;
        c.job = bg.brush.job();
        c.widthLog2 = kSizeLog2;
        c.heightLog2 = kSizeLog2;
        c.format = OglUtils::internalFormatInfo(run.output->internalFormat);
        // Only the options that cannot be read from the surfaces are set here; the renderer's
        // constructor adds the rest.
        EngineBrushBlendProgramKey key;
        key.projection = run.projection;
        key.stencilAtBlend = run.stencil;
        {
            TestBrushBlendRenderer r(c, run.normalProgram, key, run.opacity, run.stencil ? stencilTexture() : 0);
            // EXPECT records the failure but does not leave the function, so the test below
            // returns an empty result instead of rendering with no usable program.
            EXPECT_TRUE(r.program && r.program->isLinked());
            if (!r.program || !r.program->isLinked())
                return {};
            r.renderTile({ 0, 0 });
        }
        std::vector<Vec4> out(kPixels, Vec4 { 0.f, 0.f, 0.f, 0.f });
        EngineSurfaceRef tile = bg.brush.cache() ? bg.brush.cache()->tileAt(0, 0) : EngineSurfaceRef();
        EXPECT_TRUE(tile && tile->isResident());
        if (!tile)
            return {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, tile->texture().name());
        // Asks for four floats whatever the format: channels the texture lacks come back as 0 and
        // a lacking alpha as 1. The buffer has room for exactly 16 x 16 pixels.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

private:
    OglUtils::OglTexture stencil_;
};

std::vector<float> randomLayer(uint32_t components, uint32_t seed, float lo = 0.f, float hi = 1.f)
{
    return Test::randomFloatLayer(components, seed, lo, hi);
}

// Reports at most one component per pixel and stops after three pixels, which keeps a wholly wrong
// tile readable. The comparison is written as not within tolerance, so a NaN counts as a failure
// too.
void expectNear(const std::vector<Vec4>& got, const std::vector<Vec4>& want, uint32_t components, float tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    int reported = 0;
    for (uint32_t i = 0; i < kPixels && reported < 3; ++i)
        for (uint32_t c = 0; c < components; ++c)
            if (!(std::fabs(got[i][c] - want[i][c]) <= tolerance)) {
                ADD_FAILURE() << "pixel " << i << " component " << c << ": got " << got[i][c] << " want " << want[i][c];
                ++reported;
                break;
            }
}

TEST_F(EngineBrushBlendProgramsTest, NormalProgramMatchesTheReference)
{
    struct Case
    {
        const char* name;
        bool projection, destination, mask, stencil;
        float opacity;
    };
    // Together the cases cover both source encodings, a missing destination, a missing mask, and
    // opacity and stencil as extra factors of the coverage.
    const Case cases[] = {
        { "RGA source over destination with coverage", false, true, true, false, 1.f },
        { "RGA source, no coverage, opacity", false, true, false, false, 0.6f },
        { "signed source over destination with coverage", true, true, true, false, 0.8f },
        { "signed source, no destination", true, false, true, false, 1.f },
        { "RGA source under a stencil", false, true, true, true, 1.f },
    };
    // Moves on for every random layer, so layers differ from one another yet repeat from run to
    // run.
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlendRun run;
        run.normalProgram = true;
        run.projection = c.projection;
        run.stencil = c.stencil;
        run.opacity = c.opacity;
        if (c.destination) {
            run.destination = randomLayer(4, seed++);
            // Only the first row gets these fixed alphas; the other pixels keep random ones.
            for (uint32_t i = 0; i < 16; ++i)
                run.destination[i * 4 + 3] = float(i % 5) / 4.f; // alphas 0, 1/4 .. 1
        }
        if (c.projection) {
            // Signed normals premultiplied by their opacity, scaled by 32768 (multiples of 256: exact halves).
            std::mt19937 rng(seed++);
            run.source.resize(kPixels * 4);
            for (uint32_t i = 0; i < kPixels; ++i) {
                // One of 1/16 to 16/16, so the premultiplying opacity is not 0 here.
                run.source[i * 4 + 3] = float(1 + rng() % 16) / 16.f;
                // x and y run from -128 * 256 = -32768 to 32768. z has half that range moved up by
                // 16384, so it runs from 0 to 32768 and the normals do not point below the
                // surface.
                for (int k = 0; k < 3; ++k)
                    run.source[i * 4 + size_t(k)]
                        = float(int(rng() % 257) - 128) * 256.f * (k == 2 ? 0.5f : 1.f) + (k == 2 ? 16384.f : 0.f);
            }
        } else {
            run.source = randomLayer(4, seed++, -1.f, 1.f);
            for (uint32_t i = 0; i < kPixels; ++i)
                run.source[i * 4 + 3] = std::fabs(run.source[i * 4 + 3]) * 0.9f; // 1 - z: z in (0.1, 1]
        }
        // A few texels without source (zero vector) and without coverage.
        for (uint32_t i = 20; i < 24; ++i)
            for (int k = 0; k < 4; ++k)
                run.source[i * 4 + size_t(k)] = 0.f;
        if (c.mask) {
            // Pixels 30 to 35 get no coverage; pixel 31 is looked at by itself at the end of the
            // case.
            run.mask = randomLayer(1, seed++);
            for (uint32_t i = 30; i < 36; ++i)
                run.mask[i] = 0.f;
        }
        const std::vector<Vec4> got = draw(run);
        const std::vector<Vec4> dst = c.destination ? sampled(run.destination, 4) : sampled({}, 0);
        const std::vector<Vec4> src = sampled(run.source, 4);
        const std::vector<Vec4> msk
            = c.mask ? sampled(run.mask, 1) : std::vector<Vec4>(kPixels, Vec4 { 1.f, 0.f, 0.f, 1.f });
        std::vector<Vec4> want(kPixels);
        for (uint32_t i = 0; i < kPixels; ++i) {
            // The factors multiply: opacity 0.8 with a mask of 0.5 gives 0.4. A missing mask was
            // filled with 1 above and changes nothing.
            const float coverage = c.opacity * msk[i][0] * (c.stencil ? kStencilValue : 1.f);
            want[i] = normalReference(
                src[i], c.destination ? dst[i] : Vec4 { 0.f, 0.f, 0.f, 0.f }, coverage, !c.projection);
        }
        expectNear(got, want, 4, 3e-3f);
        // A zero source normal is flat with alpha 0: over nothing, a flat normal of alpha 0.
        if (!c.destination)
            for (uint32_t i = 20; i < 24; ++i) {
                // Both sides are the flat normal here, so (0, 0, 1) is stored as (0.5, 0.5, 1).
                EXPECT_NEAR(got[i][0], 0.5f, 1e-3f);
                EXPECT_NEAR(got[i][1], 0.5f, 1e-3f);
                EXPECT_NEAR(got[i][2], 1.f, 1e-3f);
                EXPECT_EQ(got[i][3], 0.f);
            }
        // Zero coverage outputs the destination's own normal, flattened by its alpha.
        if (c.mask && c.destination) {
            // Pixel 31 has mask 0, so its source fades to flat and drops out of the combine. The
            // output alpha is the 0 or 1 flag, not the destination's stored alpha.
            const Vec3 d = decodeStored(dst[31]);
            EXPECT_NEAR(got[31][2], 0.5f * d[2] + 0.5f, 3e-3f);
            EXPECT_EQ(got[31][3], dst[31][3] > 0.f ? 1.f : 0.f);
        }
    }
}

TEST_F(EngineBrushBlendProgramsTest, ColourProgramMatchesTheReference)
{
    struct Case
    {
        const Format* output;
        const Format* source;
        bool destination, mask, stencil;
        float opacity;
    };
    // The formats cover each place the alpha can come from and each output width; the rest varies
    // missing inputs, opacity and stencil.
    const Case cases[] = {
        { &kRGBA16F, &kRGBA16F, true, true, false, 1.f },
        { &kRGBA16F, &kRGBA16F, true, false, false, 0.75f },
        { &kRGBA16F, &kRGBA16F, false, true, false, 1.f },
        { &kRG16F, &kRG16F, true, true, false, 0.75f }, // alpha from green
        { &kRG16F, &kRGBA16F, true, true, false, 1.f }, // alpha from alpha
        { &kR16F, &kRGBA16F, true, true, false, 0.5f }, // a plain mix
        { &kR16F, &kRG16F, true, false, false, 1.f },
        { &kRGBA16F, &kRGBA16F, true, true, true, 1.f },
        { &kRG16F, &kRG16F, false, false, true, 1.f },
    };
    uint32_t seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.output->name << " from " << c.source->name << " destination "
                                        << c.destination << " mask " << c.mask << " stencil " << c.stencil);
        BlendRun run;
        run.output = c.output;
        run.sourceFormat = c.source;
        run.stencil = c.stencil;
        run.opacity = c.opacity;
        if (c.destination)
            run.destination = randomLayer(c.output->components, seed++);
        // Premultiplied source: colour at most alpha; some alphas 0.
        const uint32_t sc = c.source->components;
        run.source = randomLayer(sc, seed++);
        for (uint32_t i = 0; i < kPixels; ++i) {
            // Alpha is the last component of the source: green for two channels, the fourth for
            // four.
            float& alpha = run.source[i * sc + sc - 1];
            if (i % 11 == 0)
                alpha = 0.f;
            // Rounding down to multiples of 1/64 keeps the colour at or below alpha, so
            // un-premultiplying cannot exceed 1: 0.9 with alpha 0.5 gives 28.8, then 28 / 64 =
            // 0.4375.
            for (uint32_t k = 0; k + 1 < sc; ++k)
                run.source[i * sc + k] = std::floor(run.source[i * sc + k] * alpha * 64.f) / 64.f;
        }
        if (c.mask) {
            run.mask = randomLayer(1, seed++);
            for (uint32_t i = 40; i < 48; ++i)
                run.mask[i] = 0.f;
        }
        const std::vector<Vec4> got = draw(run);
        // An absent destination is zero in alpha as well, so it adds no weight and the source's
        // straight colour comes through.
        const std::vector<Vec4> dst = c.destination ? sampled(run.destination, c.output->components)
                                                    : std::vector<Vec4>(kPixels, Vec4 { 0.f, 0.f, 0.f, 0.f });
        const std::vector<Vec4> src = sampled(run.source, sc);
        const std::vector<Vec4> msk
            = c.mask ? sampled(run.mask, 1) : std::vector<Vec4>(kPixels, Vec4 { 1.f, 0.f, 0.f, 1.f });
        std::vector<Vec4> want(kPixels);
        for (uint32_t i = 0; i < kPixels; ++i) {
            const float coverage = c.opacity * msk[i][0] * (c.stencil ? kStencilValue : 1.f);
            want[i] = colourReference(src[i], dst[i], coverage, c.output->components, sc == 2);
        }
        // Only components the output format stores are compared; the others are filled in by the
        // read-back.
        expectNear(got, want, c.output->components, 2e-3f);
        // Zero coverage keeps the destination (colour 0 where its alpha is 0).
        if (c.mask && c.destination && c.output->components > 1) {
            // Pixel 41 lies in the mask's zero range of 40 to 47. One-component outputs are left
            // out because they have no alpha to look at.
            const uint32_t a = c.output->components == 2 ? 1 : 3;
            EXPECT_NEAR(got[41][a], dst[41][a], 1e-3f);
            EXPECT_NEAR(got[41][0], dst[41][a] != 0.f ? dst[41][0] : 0.f, 1e-3f);
        }
    }
}

TEST(EngineBrushBlendPrograms, PiecesInTheirOrder)
{
    // Starts without a source, so the expected input defines name SRC2 and SRC0 but not SRC1.
    EngineBrushBlendProgramKey k;
    k.destination = true;
    k.mask = true;
    k.stencilAtBlend = true;
    const std::vector<std::string> normal = BrushBlendText::normalFragmentPieces(k);
    ASSERT_EQ(normal.size(), 6u);
    EXPECT_EQ(normal[0], "#version 330\n#define QVX_SL_330 1 \n");
    EXPECT_EQ(normal[1], "#define QVX_SL_STENCIL \n");
    // An option that is off leaves a bare line break in its place, so later pieces keep their
    // index.
    EXPECT_EQ(normal[2], "\n");
    EXPECT_EQ(normal[3], "#define QVX_SL_SRC2 1 \n#define QVX_SL_SRC0 1 \n");
    EXPECT_EQ(normal[4], "#define QVX_SL_RGANORMAL \n");
    k.projection = true;
    k.stencilPositions = true;
    k.source = true;
    k.sourceComponents = 2;
    k.outputComponents = 2;
    EXPECT_EQ(BrushBlendText::normalFragmentPieces(k)[4], "\n");
    const std::vector<std::string> colour = BrushBlendText::colourFragmentPieces(k);
    ASSERT_EQ(colour.size(), 9u);
    EXPECT_EQ(colour[2], "#define QVX_SL_STENCILPROJW \n");
    EXPECT_EQ(colour[3], "#define QVX_SL_SRCPREMUL \n");
    EXPECT_EQ(colour[4], "#define QVX_SL_SRCRG \n");
    EXPECT_EQ(colour[5], "#define QVX_SL_SRC2 1 \n #define QVX_SL_SRC1 1 \n #define QVX_SL_SRC0 1 \n");
    EXPECT_EQ(colour[6], "\n");
    EXPECT_EQ(colour[7], "#define QVX_SL_RG \n");
    // Without a source input, its format says nothing.
    k.source = false;
    EXPECT_EQ(BrushBlendText::colourFragmentPieces(k)[4], "\n");
    k.outputComponents = 1;
    // One output component fills slot 6; two components left that slot blank and filled slot 7
    // instead.
    EXPECT_EQ(BrushBlendText::colourFragmentPieces(k)[6], "#define QVX_SL_R \n");
}

TEST(EngineBrushBlendPrograms, EveryVariantCompilesWithTheReferenceCompiler)
{
    if (!PaintEngine::Test::haveGlslangValidator())
        GTEST_SKIP() << "glslangValidator not installed";
    const auto join = [](const std::vector<std::string>& pieces) {
        std::string s;
        for (const std::string& p : pieces)
            s += p;
        return s;
    };
    // Three stencil settings, eight input sets and eight programs (two normal, six colour) make 3
    // * 8 * 8 = 192 sources.
    std::vector<std::pair<std::string, std::string>> stages;
    for (int stencil = 0; stencil < 3; ++stencil) // off; on; on through positions
        for (int inputs = 0; inputs < 8; ++inputs) {
            EngineBrushBlendProgramKey k;
            k.stencilAtBlend = stencil > 0;
            k.stencilPositions = stencil == 2;
            // The bits of `inputs` pick the connected layers: 5 is destination and mask without
            // source.
            k.destination = inputs & 1;
            k.source = inputs & 2;
            k.mask = inputs & 4;
            for (bool projection : { false, true }) {
                k.projection = projection;
                stages.emplace_back("frag", join(BrushBlendText::normalFragmentPieces(k)));
            }
            for (uint32_t sourceComponents : { 4u, 2u })
                for (uint32_t outputComponents : { 4u, 2u, 1u }) {
                    k.sourceComponents = sourceComponents;
                    k.outputComponents = outputComponents;
                    stages.emplace_back("frag", join(BrushBlendText::colourFragmentPieces(k)));
                }
        }
    // One run of the compiler over every file (each its own unit): a failure names its file.
    const QDir dir(testTempDir());
    QStringList paths;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // The validator takes the shader stage from the .frag extension.
        const QString path = dir.filePath(QStringLiteral("brushblend%1.frag").arg(i));
        // Closed by its destructor at the end of each turn, so the text is on disk before the
        // compiler starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stages[i].second.data(), qint64(stages[i].second.size()));
        paths << path;
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/glslangValidator"), paths);
    // Waits up to two minutes; it also returns false when the program could not be started.
    ASSERT_TRUE(p.waitForFinished(120000));
    // EXPECT rather than ASSERT, so that the files are still removed after a failed compile.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    for (const QString& path : paths)
        QFile::remove(path);
}

} // namespace
} // namespace Qvx::PaintEngine
