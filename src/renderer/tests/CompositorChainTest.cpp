// The compositor chain on the software renderer: formats, placement and executed steps of a kept pass followed
// by an accumulating one, kept textures across runs and size changes, where the shared depth texture lives,
// the texture pool's scopes; the blit pass's pixels against numpy's sRGB encoding with the Bayer dither, its
// region, and every stage of the renderer's programs through the reference GLSL compiler.

#include "renderer/src/CompositorChain.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/ShaderDescription.h"
#include "renderer/src/BasicCompositor.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/World.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace K7Renderer {
namespace {

using OglUtils::OglTextureDesc;

// The corners are given as minimum and then maximum. The maximum lies outside the region: the
// pixel loop further down treats box(4, 4, 8, 12) as x from 4 to 7 and y from 4 to 11, so box(0,
// 0, 16, 16) covers a 16 by 16 target completely.
Region box(int x0, int y0, int x1, int y1)
{
    return Region(Eigen::Vector2i(x0, y0), Eigen::Vector2i(x1, y1));
}

bool same(const Region& a, const Region& b)
{
    return a.min() == b.min() && a.max() == b.max();
}

// One entry is written per FakePass::render call. It keeps GL names and not textures, so an entry
// can still be compared after the run has released the texture it refers to.
struct Call
{
    std::string pass;
    GLuint input = 0;
    GLuint output = 0;
    GLenum format = 0;
    Region scissor;
    // This is what the pool finds under key 1 while the pass is rendering, or 0 when it finds
    // nothing. The depth test depends on the moment it is taken, because a texture in one of the
    // run's own scopes is gone once the run returns.
    GLuint depth = 0;
};

// A pass whose answers are set by the test; it records its calls and clears its region to its colour.
class FakePass : public Compositor
{
public:
    // The log is borrowed and shared by the passes of a test, so its entries appear in execution
    // order across passes. It has to outlive the pass.
    FakePass(std::string passName, std::vector<Call>* callLog)
        : name(std::move(passName))
        , log(callLog)
    {
    }

    bool isEnabled() const override { return enabled; }
    int inputUsage() const override { return input; }
    int outputUsage() const override { return output; }
    int depthUsage() const override { return depth; }
    GLenum outputFormat(GLenum requested) const override { return mapOutput ? mapOutput(requested) : requested; }
    GLenum inputFormat(GLenum format) const override { return format; }
    // Returning the viewport makes the pass redraw in each run. Returning the input damage makes
    // it depend on what lies before it, which for a first pass in a steady frame is empty.
    Region damagedRegion(
        const Region& inputDamage, const Camera& camera, const FrameDescription&, CompositorContext&) override
    {
        return damagesViewport ? camera.viewport : inputDamage;
    }
    Region inputRegion(const Region& outputRegion, const Camera&) const override { return outputRegion; }
    void render(const OglTextureRef& in, const Camera&, const FrameDescription& frame, const OglTextureRef& out,
        CompositorContext& context) override
    {
        // The call is logged before the paints check, so a pass that leaves its output untouched
        // is still counted. The pool lookup has to happen here, while the run's scopes are open.
        log->push_back(Call { name, in.id, out.id, out.desc.internalFormat, frame.scissor, context.findTexture(1).id });
        if (!paints)
            return;
        OglUtils::OglContextData& gl = *context.glContext();
        // The output is attached by the pass itself, with an empty texture in the last place, and
        // the clear below names just the colour bit. The fake therefore draws without depth even
        // when a test declares that it uses depth.
        gl.framebufferBinder.attachTextures(out, 0, OglUtils::OglTexture {});
        frame.clear(gl, color, 1.f, GL_COLOR_BUFFER_BIT);
    }
    void destroyResources(OglUtils::OglContextData&) override { ++*destroyed; }

    std::string name;
    std::vector<Call>* log;
    bool enabled = true;
    int input = InPlace;
    int output = Replace;
    int depth = NoDepth;
    bool damagesViewport = true;
    bool paints = true;
    // While this is empty the pass accepts the format the chain requests. A test sets it to make
    // the pass ask for another one.
    std::function<GLenum(GLenum)> mapOutput;
    float color[4] = { 0.5f, 0.5f, 0.5f, 1.f };
    // The count is shared because the chain owns the pass and deletes it. A test copies this
    // pointer first and can then read the count after the pass is gone.
    std::shared_ptr<int> destroyed = std::make_shared<int>(0);
};

// The members are declared in order of dependence: the GL context comes first and so is destroyed
// last. The passes in the chain point into calls, which is destroyed before the chain, so TearDown
// empties the chain explicitly.
class ChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running. The GL functions can be loaded
        // only once a context exists, and the context data is created after both.
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        camera.viewport = box(0, 0, 16, 16);
    }
    void TearDown() override
    {
        // The passes and the pool release GL objects through the context data, so the chain is
        // cleared while that still exists. The textures made by the tests are deleted next, and
        // the context data goes last.
        chain.clear(*context);
        for (OglUtils::OglTexture& t : textures)
            glDeleteTextures(1, &t.id);
        context.reset();
    }

    // The fixture owns the texture and deletes it in TearDown, so callers may drop the reference,
    // as run(texture(16, GL_RGBA8)) does. No component type is passed: the pixels have to suit the
    // internal format, floats for GL_RGBA32F and bytes for GL_RGBA8. Null pixels give storage
    // without content.
    OglTextureRef texture(int size, GLenum format, const void* pixels = nullptr, GLenum pixelFormat = 0)
    {
        OglUtils::OglTexture made { OglUtils::createTexture(GL_TEXTURE_2D),
            OglTextureDesc { uint32_t(size), uint32_t(size), OglTextureDesc::Immutable, format } };
        made.setTextureData(pixels, pixelFormat);
        textures.push_back(made);
        return made;
    }

    // Mask 1 matches the active mask of a new chain, so the pass takes part at once. The returned
    // pointer is borrowed from the chain and dangles after chain.clear.
    FakePass* add(const std::string& name, bool kept = false)
    {
        auto pass = std::make_unique<FakePass>(name, &calls);
        FakePass* raw = pass.get();
        if (kept)
            chain.addKeptCompositor(1, std::move(pass));
        else
            chain.addCompositor(1, std::move(pass));
        return raw;
    }

    void run(const OglTextureRef& target) { chain.render(world, camera, RenderFilter(), 1.f, target, *context); }

    std::vector<uint8_t> readTexture(const OglTextureRef& t)
    {
        // Four bytes are read per pixel whatever the format, with the rows in GL order from y = 0,
        // so pixel (x, y) starts at (y * width + x) * 4. glGetTexImage returns stored values and
        // does not decode an sRGB texture.
        std::vector<uint8_t> pixels(size_t(t.desc.width * t.desc.height * 4));
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    std::vector<OglUtils::OglTexture> textures;
    ecs::World world;
    Camera camera;
    CompositorChain chain;
    std::vector<Call> calls;
};

TEST_F(ChainTest, AKeptPassThenAnAccumulatingOneGoThroughTheBlit)
{
    FakePass* k = add("K", true);
    // Only a request for GL_RGBA8 is turned into its sRGB counterpart. This makes the kept texture
    // differ in format from the target, so the image cannot reach the target as a plain copy of
    // bytes.
    k->mapOutput = [](GLenum f) { return f == GLenum(GL_RGBA8) ? GLenum(GL_SRGB8_ALPHA8) : f; };
    k->damagesViewport = false; // it redraws only while its kept texture is new
    FakePass* u = add("U");
    // An accumulating pass draws over what its output already holds. K's image lives in a kept
    // texture, so it has to be brought into the target before U runs, which is the reason for the
    // extra step between them.
    u->output = Compositor::Accumulate;
    // With U leaving the target alone, the pixel read below is the work of the blit.
    u->paints = false;
    const OglTextureRef target = texture(16, GL_RGBA8);

    run(target);
    const std::vector<CompositorChain::Step>& steps = chain.lastSteps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].pass, k);
    EXPECT_EQ(steps[0].mode, CompositorChain::KeptTexture);
    EXPECT_STREQ(formatName(steps[0].format), "GL_SRGB8_ALPHA8");
    EXPECT_EQ(steps[1].mode, CompositorChain::FinalTarget) << "the blit into the target";
    EXPECT_STREQ(formatName(steps[1].format), "GL_RGBA8");
    EXPECT_EQ(steps[2].pass, u);
    EXPECT_EQ(steps[2].mode, CompositorChain::FinalTarget);
    EXPECT_STREQ(formatName(steps[2].format), "GL_RGBA8");
    for (const auto& step : steps)
        EXPECT_TRUE(same(step.region, camera.viewport));

    const OglTextureRef kept = chain.keptTexture(k);
    // There are three steps but two calls, because the blit belongs to the chain and does not
    // write to the log.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].output, kept.id);
    EXPECT_EQ(calls[0].format, GLenum(GL_SRGB8_ALPHA8));
    EXPECT_EQ(calls[1].output, target.id);
    // K wrote linear 0.5 into its sRGB texture; the blit encoded it again for the RGBA8 target.
    const std::vector<uint8_t> pixels = readTexture(target);
    // Linear 0.5 encodes to 1.055 * 0.5^(1/2.4) - 0.055 = 0.735, which is 187.5 of 255, and the
    // tolerance covers rounding and the dither. A blit that forgot to encode would give about 128,
    // and one that encoded twice about 223.
    EXPECT_NEAR(pixels[0], 188, 1);

    // A steady frame: K has no damage and keeps its texture; the blit and U still draw.
    calls.clear();
    run(target);
    EXPECT_EQ(chain.keptTexture(k).id, kept.id);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].pass, "U");
    // A skipped pass stays in the step list with an empty region, so the list still has three
    // entries although K was not called.
    ASSERT_EQ(chain.lastSteps().size(), 3u);
    EXPECT_TRUE(chain.lastSteps()[0].region.isEmpty()) << "K is skipped";

    // Another size: the kept texture is made again and K redraws the whole viewport.
    calls.clear();
    const OglTextureRef larger = texture(32, GL_RGBA8);
    // The viewport has to follow the target, since the chain takes the area to draw from the
    // camera. K still reports no damage of its own, so its call below comes from the kept texture
    // being new.
    camera.viewport = box(0, 0, 32, 32);
    run(larger);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].pass, "K");
    EXPECT_EQ(chain.keptTexture(k).desc.width, 32u);
    EXPECT_TRUE(same(calls[0].scissor, camera.viewport));
}

// S samples its input and replaces its output, so it can read K's texture directly and write the
// target. That leaves two steps, where an accumulating second pass needs a third.
TEST_F(ChainTest, KeptPassFollowedByAReplacingPassNeedsNoBlit)
{
    FakePass* k = add("K", true);
    FakePass* s = add("S");
    s->input = Compositor::SampledInput;
    run(texture(16, GL_RGBA8));
    ASSERT_EQ(chain.lastSteps().size(), 2u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].input, chain.keptTexture(k).id) << "the sampling pass reads the kept texture";
}

// A pass that samples its input cannot write to the same texture. A therefore writes one
// temporary, B reads it and writes another, C reads B's, and D, being last, writes the target.
TEST_F(ChainTest, TwoSamplingPassesAlternateBetweenTwoTemporaryTextures)
{
    add("A");
    FakePass* b = add("B");
    b->input = Compositor::SampledInput;
    FakePass* c = add("C");
    c->input = Compositor::SampledInput;
    FakePass* d = add("D");
    d->input = Compositor::SampledInput;
    const OglTextureRef target = texture(16, GL_RGBA8);
    run(target);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_NE(calls[0].output, target.id);
    EXPECT_EQ(calls[1].input, calls[0].output);
    EXPECT_NE(calls[1].output, calls[0].output);
    EXPECT_EQ(calls[2].input, calls[1].output);
    EXPECT_EQ(calls[3].output, target.id);
    const std::vector<CompositorChain::Step>& steps = chain.lastSteps();
    EXPECT_EQ(steps[0].mode, CompositorChain::TemporaryTexture);
    EXPECT_EQ(steps[3].mode, CompositorChain::FinalTarget);
}

TEST_F(ChainTest, TheDepthTextureLivesWithAKeptDepthUserOrForTheRunOnly)
{
    // Each row says which pass declares depth and when key 1 should be found. In the first row O
    // needs no depth but still finds K's texture, because scope 0 is visible to the whole run and
    // outlasts it.
    const struct
    {
        const char* name;
        bool keptUsesDepth;
        bool otherUsesDepth;
        bool duringRun;
        bool afterRun;
    } rows[] = {
        { "kept depth user: scope 0", true, false, true, true },
        { "a depth user beside a kept pass: scope 1", false, true, true, false },
        { "no depth user: none", false, false, false, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The old chain gives back its GL objects through the context before it is replaced.
        // Assigning a new chain then starts each row with no passes and no depth texture left from
        // the row before.
        chain.clear(*context);
        chain = CompositorChain();
        calls.clear();
        FakePass* k = add("K", true);
        k->depth = row.keptUsesDepth ? Compositor::UsesDepth : Compositor::NoDepth;
        FakePass* o = add("O");
        // NoDepth and NoDepthNeeded are both used for a pass that does not ask for depth. The last
        // row combines them and expects no depth texture at all.
        o->depth = row.otherUsesDepth ? Compositor::UsesDepth : Compositor::NoDepthNeeded;
        run(texture(16, GL_RGBA8));
        ASSERT_EQ(calls.size(), 2u);
        // The second call is O's, so this is the depth texture as seen from inside the run, while
        // the next check looks again after it.
        EXPECT_EQ(calls[1].depth != 0, row.duringRun);
        EXPECT_EQ(chain.context().findTexture(1).id != 0, row.afterRun);
        EXPECT_EQ(chain.context().scopeCount(), 1u) << "the run's scopes are gone";
    }
}

TEST_F(ChainTest, MaskAndEnabledChooseThePasses)
{
    FakePass* a = add("A");
    // B is built by hand because add() registers with mask 1. Its mask 4 shares no bit with the
    // default active mask, so the first run calls A alone.
    auto b = std::make_unique<FakePass>("B", &calls);
    chain.addCompositor(4, std::move(b));
    const OglTextureRef target = texture(16, GL_RGBA8);
    run(target);
    ASSERT_EQ(calls.size(), 1u);
    // 5 is 1 | 4 and so selects both passes. Disabling A afterwards shows that a matching mask is
    // not enough: the pass has to be enabled as well.
    chain.setActiveMask(5);
    EXPECT_EQ(chain.activeMask(), 5u);
    calls.clear();
    run(target);
    EXPECT_EQ(calls.size(), 2u);
    a->enabled = false;
    calls.clear();
    run(target);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].pass, "B");

    // No damage: nothing is drawn.
    chain.setActiveMask(1);
    a->enabled = true;
    // A now passes on the damage of its input, and as the first pass it receives none. With
    // nothing to draw in the whole run the step list is empty too, unlike a run where a later pass
    // still has damage.
    a->damagesViewport = false;
    calls.clear();
    run(target);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(chain.lastSteps().empty());

    // The copy is taken before the clear, because the pass is deleted there and a may not be used
    // afterwards.
    std::shared_ptr<int> destroyed = a->destroyed;
    chain.clear(*context);
    EXPECT_EQ(*destroyed, 1);
    EXPECT_EQ(chain.size(), 0u);
}

TEST_F(ChainTest, ScopesOfTheTexturePool)
{
    CompositorContext& pool = chain.context();
    EXPECT_EQ(pool.scopeCount(), 1u);
    const OglTextureDesc desc { 4, 4, OglTextureDesc::Immutable, GL_RGBA8 };
    // The first argument is the scope and the second the key. Scope 0 is the base scope, which
    // exists before any push and is not removed by the popScope below.
    const OglTextureRef shadow = pool.acquireTexture(0, 0, desc);
    EXPECT_NE(shadow.id, 0u);
    EXPECT_EQ(pool.acquireTexture(0, 0, desc).id, shadow.id) << "the same description keeps the texture";
    pool.pushScope();
    // Without a scope argument the texture goes into the innermost scope, here the one just
    // pushed, so the pop below deletes it. Lookups start there too but go on to outer scopes.
    const OglTextureRef named = pool.acquireTexture(std::string("tempTexture"), desc);
    EXPECT_EQ(pool.findTexture(std::string("tempTexture")).id, named.id);
    EXPECT_EQ(pool.findTexture(0).id, shadow.id) << "found in an outer scope";
    try {
        // Two scopes are open at this point, so index 3 is out of range. Reaching the next line
        // means that nothing was thrown, and the message is compared exactly.
        pool.acquireTexture(3, 5, desc);
        ADD_FAILURE() << "no such scope";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "vector::at out of range");
    }
    pool.popScope();
    EXPECT_EQ(pool.findTexture(std::string("tempTexture")).id, 0u);
    EXPECT_EQ(glIsTexture(named.id), GLboolean(GL_FALSE)) << "deleted with its scope";
    const OglTextureRef resized
        = pool.acquireTexture(0, 0, OglTextureDesc { 8, 8, OglTextureDesc::Immutable, GL_RGBA8 });
    EXPECT_EQ(resized.desc.width, 8u);
    // The result tells whether there was a texture to remove, so the second call with the same key
    // returns false.
    EXPECT_TRUE(pool.removeTexture(0));
    EXPECT_FALSE(pool.removeTexture(0));
    EXPECT_EQ(pool.findTexture(0).id, 0u);
}

TEST(CompositorChain, PassBitsDoubleFromTwo)
{
    // The bits come from a counter shared by the whole process, so the test does not expect a
    // fixed first value. Bit 1 is not handed out, as it is the mask a new chain starts with. For a
    // single bit first & (first - 1) is 0, as in 8 & 7, whereas 6 & 5 gives 4.
    const uint32_t first = CompositorChain::newPassBit();
    const uint32_t second = CompositorChain::newPassBit();
    EXPECT_GE(first, 2u);
    EXPECT_EQ(first & (first - 1), 0u) << "a single bit";
    EXPECT_EQ(second, first * 2);
    EXPECT_EQ(CompositorChain().activeMask(), 1u);
}

TEST(BasicCompositor, AnswersFromItsQueueRange)
{
    const BasicCompositor all(0, 8);
    EXPECT_EQ(all.depthUsage(), Compositor::UsesDepth);
    EXPECT_TRUE(all.clearsDepth());
    EXPECT_EQ(all.inputUsage(), Compositor::InPlace);
    EXPECT_EQ(all.outputUsage(), Compositor::Accumulate);
    // The depth answer depends on where the range starts: from 0 the pass uses depth, from 5 it
    // does not need it.
    EXPECT_EQ(BasicCompositor(5, 8).depthUsage(), Compositor::NoDepthNeeded);
    EXPECT_FALSE(BasicCompositor(0, 8, BasicCompositor::KeepDepth()).clearsDepth());
    EXPECT_STREQ(formatName(GL_RGBA16F), "GL_RGBA16F");
    EXPECT_STREQ(formatName(GL_RGBA8), "GL_RGBA8");
    EXPECT_STREQ(formatName(GL_R8), "GL_UNKNOWN_FORMAT");
}

// What numpy makes of linear values: lib-utils' dither before the encoding, then the sRGB curve, in 8 bits.
std::vector<int> numpyEncoding(const std::vector<float>& values, int size, bool* ran)
{
    // The index interleaves the bits of x ^ y and y into 0 to 63: (0, 0) gives 0 and (1, 0) gives
    // 32. The threshold shifts the value by up to about 0.002, half a step of 1/255. The shift is
    // multiplied by the inverse slope of the sRGB curve, so it has about the same size after
    // encoding at any brightness. Alpha is neither dithered nor encoded.
    const char* script = R"(
import sys, numpy as np
n = int(sys.argv[1])
v = np.array([float(x) for x in sys.argv[2].split(',')], dtype=np.float64).reshape(n, n, 4)
y, x = np.mgrid[0:n, 0:n]
x = x & 7; y = y & 7; xy = x ^ y
index = ((xy & 1) << 5) | ((y & 1) << 4) | ((xy & 2) << 2) | ((y & 2) << 1) | ((xy & 4) >> 1) | ((y & 4) >> 2)
threshold = (index + 0.5) / 64.0
rgb = v[..., :3]
slope = np.where(rgb < 0.0031308, 1.0 / 12.92, (2.4 / 1.055) * np.power(np.maximum(rgb, 0.0031308), 1.4 / 2.4))
rgb = rgb + (0.004 * (threshold - 0.5))[..., None] * slope
enc = np.where(rgb <= 0.0031308, 12.92 * rgb, 1.055 * np.power(np.maximum(rgb, 0), 0.41666) - 0.055)
out = np.concatenate([enc, v[..., 3:]], axis=2)
print(','.join(str(int(c)) for c in np.clip(np.rint(out * 255), 0, 255).astype(int).ravel()))
)";
    QStringList numbers;
    // Nine significant digits are enough to restore a float exactly, so the script starts from the
    // very values that were read from the texture.
    for (float f : values)
        numbers << QString::number(double(f), 'g', 9);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromLatin1(script), QString::number(size), numbers.join(QLatin1Char(',')) });
    *ran = python.waitForFinished(60000) && python.exitCode() == 0;
    // If Python did not run, the output is empty and splitting it still yields one part, which
    // becomes a single 0. Callers therefore have to look at ran before using the result.
    std::vector<int> out;
    for (const QByteArray& part : python.readAllStandardOutput().trimmed().split(','))
        out.push_back(part.toInt());
    return out;
}

TEST_F(ChainTest, TheBlitEncodesALinearImageWithTheDitherAndKeepsOutsideItsRegion)
{
    constexpr int n = 16;
    // Red rises over the whole image from 0 to 255/256, green stays below a quarter, and blue goes
    // from 0 to 0.015, so it crosses the curve's linear limit of 0.0031308 between rows 3 and 4.
    // Alpha is constant. The values are pushed row by row, as GL stores them.
    std::vector<float> values;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            for (float v : { float(x * n + y) / 256.f, float(x) / 64.f, 0.001f * float(y), 0.75f })
                values.push_back(v);
    const OglTextureRef source = texture(n, GL_RGBA32F, values.data(), GL_RGBA);
    // The source is held as half floats, as the chain's linear images are.
    const OglTextureRef half = texture(n, GL_RGBA16F);
    const OglTextureRef target = texture(n, GL_RGBA8);
    std::unique_ptr<Compositor> blit = createBlitCompositor();
    CompositorContext& pool = chain.context();
    // The blit is called here without the chain's render, so the test opens and closes the pool's
    // frame itself.
    pool.beginFrame(&world, context.get(), nullptr);
    const float ratio[2] = { 1.f, 1.f };
    FrameDescription halfFrame(half.desc, ratio);
    // Both textures are linear, so this first blit just converts to half floats. The second one
    // goes from linear to GL_RGBA8 and is the one that has to encode and dither.
    blit->render(source, camera, halfFrame, half, pool);
    FrameDescription frame(target.desc, ratio);
    blit->render(half, camera, frame, target, pool);
    pool.endFrame();

    // The half floats are read back and used as the reference input. Half precision rounds the
    // original values, and that rounding should not count as an error of the encoding.
    std::vector<float> stored(values.size());
    glBindTexture(GL_TEXTURE_2D, half.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, stored.data());
    bool ran = false;
    const std::vector<int> expected = numpyEncoding(stored, n, &ran);
    // Skipping returns from the test body, so the region check below also needs numpy. The frame
    // has already been closed by then.
    if (!ran)
        GTEST_SKIP() << "no python3 with numpy";
    const std::vector<uint8_t> pixels = readTexture(target);
    ASSERT_EQ(expected.size(), pixels.size());
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(pixels[i]) - expected[i]));
    EXPECT_LE(worst, 1) << "within 1/255 of numpy";

    // Over a region only: the rest of the target keeps what it held.
    const OglTextureRef framed = texture(n, GL_RGBA8);
    // The target is filled with red before the blit, so a pixel the blit did not touch can be
    // recognised by its red value of 255.
    context->framebufferBinder.attachTextures(framed, 0, OglUtils::OglTexture {});
    const float red[4] = { 1.f, 0.f, 0.f, 1.f };
    FrameDescription(framed.desc, ratio).clear(*context, red, 1.f, GL_COLOR_BUFFER_BIT);
    FrameDescription partial(framed.desc, ratio);
    partial.scissor = box(4, 4, 8, 12);
    pool.beginFrame(&world, context.get(), nullptr);
    blit->render(half, camera, partial, framed, pool);
    pool.endFrame();
    const std::vector<uint8_t> result = readTexture(framed);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const size_t at = size_t((y * n + x) * 4);
            const bool inside = x >= 4 && x < 8 && y >= 4 && y < 12;
            // Green is compared because the fill left it at 0, while the image has at least 4/64
            // there. The match is exact: the dither follows the pixel's position in the target and
            // not the corner of the region.
            if (inside)
                EXPECT_EQ(int(result[at + 1]), int(pixels[at + 1])) << x << ", " << y;
            else
                EXPECT_EQ(int(result[at]), 255) << x << ", " << y;
        }
}

TEST_F(ChainTest, TheBlitDecodesAnSrgbValuedImageIntoALinearTarget)
{
    // GL reads GL_RGBA8 without any conversion, so the shader samples 188 / 255 = 0.737 and the
    // decoding has to come from the blit itself.
    const std::vector<uint8_t> encoded(16 * 16 * 4, 188);
    const OglTextureRef source = texture(16, GL_RGBA8, encoded.data(), GL_RGBA);
    const OglTextureRef target = texture(16, GL_RGBA16F);
    std::unique_ptr<Compositor> blit = createBlitCompositor();
    CompositorContext& pool = chain.context();
    pool.beginFrame(&world, context.get(), nullptr);
    const float ratio[2] = { 1.f, 1.f };
    blit->render(source, camera, FrameDescription(target.desc, ratio), target, pool);
    pool.endFrame();
    std::vector<float> pixels(16 * 16 * 4);
    glBindTexture(GL_TEXTURE_2D, target.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
    // 0.737 decodes to ((0.737 + 0.055) / 1.055)^2.4, about 0.503. A value that was not decoded
    // would stay at 0.737, and one decoded twice would be near 0.217, both far beyond the
    // tolerance.
    EXPECT_NEAR(pixels[0], std::pow((188.0 / 255.0 + 0.055) / 1.055, 2.4), 2e-3) << "decoded once";
}

TEST(RendererPrograms, EveryStageCompilesWithTheReferenceCompiler)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/glslangValidator")))
        GTEST_SKIP() << "glslangValidator not installed";
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    initRendererResources();
    OGLHelpers::ShaderDescriptions descriptions;
    const OGLHelpers::ShaderStageMask mask = OGLHelpers::vertexFragmentStages();
    const OGLHelpers::ShaderDefines defines;
    ASSERT_TRUE(
        OGLHelpers::loadShaderDescriptions(QUrl(QStringLiteral("qt:///linear2sRGB")), &defines, descriptions, &mask));
    // The compiler takes the stage from the file extension, so the names have to end in .vert or
    // .frag. The descriptions are indexed by stage, with the vertex source at 0 and the fragment
    // source at 4.
    const std::vector<std::pair<QString, QByteArray>> stages = {
        { QStringLiteral("copy.vert"), QByteArray(copyVertexSource()) },
        { QStringLiteral("copy.frag"), QByteArray(copyFragmentSource()) },
        { QStringLiteral("linear2sRGB.vert"), descriptions[0].source.toUtf8() },
        { QStringLiteral("linear2sRGB.frag"), descriptions[4].source.toUtf8() },
    };
    const QString dir = testTempDir();
    QStringList paths;
    for (const auto& stage : stages) {
        ASSERT_FALSE(stage.second.isEmpty()) << stage.first.toStdString();
        const QString path = QDir(dir).filePath(stage.first);
        // The file is closed at the end of each round of the loop, which flushes it before the
        // compiler starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stage.second);
        paths << path;
    }
    QProcess validator;
    validator.start(QStringLiteral("/usr/bin/glslangValidator"), paths);
    ASSERT_TRUE(validator.waitForFinished(60000));
    // One process receives all the paths, and its output is printed on failure to show which stage
    // was rejected.
    EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
}

} // namespace
} // namespace K7Renderer
} // namespace Qvx
