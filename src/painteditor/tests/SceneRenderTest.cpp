// The viewport's scene pass on the software renderer, in a chain as the viewer keeps it: the damaged region of
// each kind of change, the formats, the post-effect records it reads (and survives when they are unreadable),
// the temporal accumulation against a numpy running mean, the subsurface steps and what each draw receives, and
// a partial redraw that leaves every pixel outside its region alone (ImageMagick's count of differing pixels).

#include "painteditor/src/SceneRender.h"

#include "PrivateGlContext.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/ScreenQuad.h"
#include "posteffects/src/DataPostEffectsParameters.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/World.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace {

using K7Renderer::Camera;
using K7Renderer::CompositorChain;
using K7Renderer::CompositorContext;
using K7Renderer::FrameDescription;
using K7Renderer::FrameRenderParameters;
using K7Renderer::Region;

// The side of the viewport, the target and the kept output. Being a multiple of four, it puts
// every quarter step of UV on a whole pixel: 0.25 becomes 16, 0.5 becomes 32 and 0.75 becomes 48,
// so the expected regions below can be exact.
constexpr int kSize = 64;

// The position goes straight to clip space, so moving or replacing the camera never moves the
// quad. What the camera changes is the region the pass computes, not where the geometry lands.
const char kFlatVertex[] = R"(#version 330
in vec4 in_position;
void main()
{
    gl_Position = vec4(in_position.xy, 0.0, 1.0);
}
)";

const char kFlatFragment[] = R"(#version 330
uniform vec4 color;
out vec4 ocolor0;
void main()
{
    ocolor0 = color;
}
)";

// What one executed draw received. The parameters are held by value, so a record stays readable
// after the frame that produced it.
struct DrawRecord
{
    int technique;
    int bucket;
    FrameRenderParameters parameters;
};

// Covers the viewport with one colour in every technique: bucket 0 and bucket 2; it records the techniques it is
// asked for and what each of its draws receives.
class FlatScene : public K7Renderer::Renderable
{
public:
    // Not owned: the program cache of the context supplies it in SetUp, and it is null until then.
    const OglUtils::OglProgram* program = nullptr;
    float color[4] = { 0.f, 0.f, 0.f, 1.f };
    // Copied into the items when render() is called, so it must be set before the damage is
    // computed and cleared once the frame is done.
    bool alwaysRedraw = false;
    // One entry per call to render(), whether or not the items of that call end up being drawn.
    // Comparing it with the draws shows which buckets a step really used.
    std::vector<int> techniques;
    // Shared rather than a plain member because the uniform callbacks hold it too, and run after
    // render() has returned.
    std::shared_ptr<std::vector<DrawRecord>> draws = std::make_shared<std::vector<DrawRecord>>();

    // Only queues items: nothing is drawn here. The pass runs the uniform callback of an item when
    // it draws it, which is why techniques are logged in this function and draws in the callback.
    void render(K7Renderer::DrawList& list, const K7Renderer::DrawParameters&, OglUtils::OglContextData&) override
    {
        const int technique = list.technique;
        techniques.push_back(technique);
        for (int bucket : { 0, 2 }) {
            K7Renderer::RenderItem item;
            item.geometry = static_cast<const OglUtils::OglMesh*>(OGLHelpers::screenQuad());
            item.program = program;
            item.gatherFlag = alwaysRedraw;
            // A copy taken at gathering time, captured by value, so the callback depends neither
            // on this object nor on a later change of colour.
            const std::array<float, 4> rgba { { color[0], color[1], color[2], color[3] } };
            auto log = draws;
            item.setUniforms = [rgba, log, technique, bucket](OglUtils::OglProgram::Binder& binder,
                                   K7Renderer::TexturesBinder&, const K7Renderer::RendererParameters& parameters) {
                OglUtils::setVec4(binder.uniform("color"), rgba.data());
                // Appended at draw time, so the order of the log is the order in which the pass
                // draws.
                log->push_back(DrawRecord { technique, bucket, *parameters.passParameters });
            };
            list.add(bucket, item);
        }
    }
};

// A record of a later version: the scene pass reads only the exact class.
class DerivedTemporalRecord : public DataTemporalAntialiasParameters
{
public:
    QVX_DATA_CLASS(DerivedTemporalRecord)
};
QVX_DATA_DESCRIPTOR(DerivedTemporalRecord, DataTemporalAntialiasParameters, )

Region box(int x0, int y0, int x1, int y1)
{
    // Pixel corners as minimum and maximum. The redraw test below reads the maximum as exclusive:
    // (16, 16)-(32, 32) covers 16 by 16 pixels.
    return Region(Eigen::Vector2i(x0, y0), Eigen::Vector2i(x1, y1));
}

// Holds one scene pass inside a real chain, with a flat scene as its only content. A test changes
// the scene, the settings or the dirty areas, may ask for the resulting region with damage(), then
// draws with run() and reads the pixels with keptRed().
class SceneRenderTest : public ::testing::Test
{
protected:
    // The order matters: the GL context comes first, since the program, the quad and the textures
    // need it, and the data classes are registered before any test creates an object by class
    // name.
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        OGLHelpers::forgetScreenQuad();
        registerPostEffectClasses();
        DataTypeRegistry::registerClass<DerivedTemporalRecord>();
        context = std::make_unique<OglUtils::OglContextData>();
        scene.program = context->programCache.program(kFlatVertex, kFlatFragment, OglUtils::defaultVertexAttributes());
        ASSERT_TRUE(scene.program->isLinked());
        // The world is given the address of the scene, which stays owned by the fixture; the
        // scoped entity ends the registration in TearDown.
        entity = std::make_unique<ecs::ScopedEntity>(
            K7Renderer::registerRenderable(world, &scene, ecs::Scene3D, K7Renderer::RenderableSpace::Also3D));
        // The pass asks for the root through this callback, so a root replaced by setSettings()
        // reaches it without rebuilding the pass or the chain.
        auto made = std::make_unique<SceneRender>([this] { return root; });
        // Taken before the move: the chain owns the pass afterwards, and this pointer serves the
        // tests until the chain is cleared.
        pass = made.get();
        chain.addKeptCompositor(1, std::move(made));
        // The flat view: UV (0, 0)-(1, 1) over the whole viewport.
        static_cast<K7Renderer::Projection&>(camera) = K7Renderer::makeOrthographic(0.f, 1.f, 0.f, 1.f, -1.f, 1.f);
        camera.viewport = box(0, 0, kSize, kSize);
        target = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(kSize), uint32_t(kSize), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        target.setTextureData();
    }
    void TearDown() override
    {
        // GL objects are released while the context is still alive, and the chain goes before the
        // context data because clearing it needs that data.
        chain.clear(*context);
        glDeleteTextures(1, &target.id);
        entity.reset();
        OGLHelpers::releaseScreenQuad();
        context.reset();
    }

    // A root whose records hold the values; a null count leaves the record out.
    void setSettings(bool temporal, int nbFrames, bool subsurface, int nbSamples, bool withTemporal = true,
        bool withSubsurface = true)
    {
        // Each call builds a new root instead of editing the old one, so nothing from an earlier
        // call remains and a record left out is really absent.
        root = data.createObject("DataPostEffectsParameters");
        if (withTemporal) {
            Object record = data.createObject("DataTemporalAntialiasParameters");
            record.setPrimitive("enable", Primitive(temporal));
            record.setPrimitive("nbFrames", Primitive(int32_t(nbFrames)));
            root.setObject("temporalAntialiasParameters", record);
        }
        if (withSubsurface) {
            Object record = data.createObject("DataSubsurfaceScatteringParameters");
            record.setPrimitive("enable", Primitive(subsurface));
            record.setPrimitive("nbSamples", Primitive(int32_t(nbSamples)));
            root.setObject("subsurfaceScatteringParameters", record);
        }
    }

    void run() { chain.render(world, camera, K7Renderer::RenderFilter(), 1.f, target, *context); }

    // Asks the pass what it would redraw, without drawing. The incoming region is empty, so the
    // answer holds only the pass's own damage. Asking does not use up the change: a run()
    // afterwards still redraws it.
    Region damage()
    {
        CompositorContext& c = chain.context();
        c.beginFrame(&world, context.get(), nullptr);
        // One viewport pixel per target pixel, so regions need no scaling.
        const float ratio[2] = { 1.f, 1.f };
        const Region region = pass->damagedRegion(Region(), camera, FrameDescription(target.desc, ratio), c);
        c.endFrame();
        return region;
    }

    // Sets a grey and leaves alpha at 1. It tells the pass nothing: a test must also mark an area
    // dirty, invalidate or continue the accumulation for the new colour to be drawn.
    void setColor(float value)
    {
        for (int i = 0; i < 3; ++i)
            scene.color[i] = value;
    }

    // The kept output's red channel, row 0 at the bottom.
    std::vector<float> keptRed()
    {
        // Reads the output the chain keeps between frames rather than the final target. Asking for
        // floats lets GL convert from whichever format the settings selected, 8-bit or half float.
        const K7Renderer::OglTextureRef kept = chain.keptTexture(pass);
        std::vector<float> rgba(size_t(kSize * kSize * 4));
        glBindTexture(GL_TEXTURE_2D, kept.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        std::vector<float> red(size_t(kSize * kSize));
        for (size_t i = 0; i < red.size(); ++i)
            red[i] = rgba[i * 4];
        return red;
    }

    // Declared first so that it is destroyed last, after the members that may hold GL objects.
    test::PrivateGlContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    ecs::World world;
    FlatScene scene;
    std::unique_ptr<ecs::ScopedEntity> entity;
    DataContext data;
    // Null until setSettings() is called, which is the state of a viewer without a document.
    Object root;
    CompositorChain chain;
    SceneRender* pass = nullptr;
    Camera camera;
    OglUtils::OglTexture target;
};

// The rows share one pass and run in order, each starting from the clean state left by the frame
// of the row before.
TEST_F(SceneRenderTest, EachKindOfChangeDamagesItsRegion)
{
    // Both effects are off, so neither accumulation nor subsurface steps add damage of their own
    // to the rows.
    setSettings(false, 8, false, 16);
    const Region viewport = camera.viewport;
    // An inverted box, with its minimum above its maximum, stands for an empty region. The corners
    // are compared exactly, so another kind of empty box would not match.
    const Region none(Eigen::Vector2i::Constant(INT32_MAX), Eigen::Vector2i::Constant(INT32_MIN));
    struct Row
    {
        const char* name;
        std::function<void()> change;
        Region expected;
        // What isClean() must answer before the damage is computed. It can be true while the
        // region is the whole viewport: a settings change and an item that always redraws are
        // discovered only by damagedRegion().
        bool clean;
    };
    using Box3 = Eigen::AlignedBox3f;
    using Rect = SceneRender::UvRect;
    // Regions follow from UV times 64. The box in view spans (0.25, 0.5)-(0.5, 0.75), hence pixels
    // (16, 32)-(32, 48). A change that cannot be placed on screen falls back to the whole
    // viewport.
    const Row rows[] = {
        { "nothing changed", [] {}, none, true },
        { "a box in view",
            [&] { pass->addDirtyBox(Box3(Eigen::Vector3f(0.25f, 0.5f, 0.f), Eigen::Vector3f(0.5f, 0.75f, 0.f))); },
            box(16, 32, 32, 48), false },
        { "a corner beyond the far plane",
            [&] { pass->addDirtyBox(Box3(Eigen::Vector3f(0.25f, 0.25f, -1.f), Eigen::Vector3f(0.5f, 0.5f, 0.f))); },
            viewport, false },
        { "a UV rectangle wins over the box",
            [&] {
                // Alone this box would reach about pixel 6 from the origin. The expected region
                // starts at 16, which shows that the rectangle replaces the box and is not merged
                // with it.
                pass->addDirtyBox(Box3(Eigen::Vector3f(0.f, 0.f, 0.f), Eigen::Vector3f(0.1f, 0.1f, 0.f)));
                pass->addDirtyUvRect(Rect(Eigen::Vector2f(0.25f, 0.25f), Eigen::Vector2f(0.5f, 0.75f)));
            },
            box(16, 16, 32, 48), false },
        { "a zero-width rectangle is empty",
            [&] { pass->addDirtyUvRect(Rect(Eigen::Vector2f(0.25f, 0.25f), Eigen::Vector2f(0.25f, 0.75f))); }, none,
            true },
        { "a single-point box is not",
            [&] { pass->addDirtyBox(Box3(Eigen::Vector3f(0.5f, 0.5f, 0.f), Eigen::Vector3f(0.5f, 0.5f, 0.f))); },
            box(32, 32, 32, 32), false },
        { "a change off screen",
            [&] { pass->addDirtyUvRect(Rect(Eigen::Vector2f(3.f, 3.f), Eigen::Vector2f(4.f, 4.f))); }, viewport,
            false },
        { "a settings change", [&] { setSettings(false, 9, false, 16); }, viewport, true },
        { "invalidate", [&] { pass->invalidate(); }, viewport, false },
        { "an item that always redraws", [&] { scene.alwaysRedraw = true; }, viewport, true },
    };
    run(); // the first frame draws everything
    for (const Row& row : rows) {
        row.change();
        // Checked before damage() and run(), because drawing the frame makes the pass clean again.
        EXPECT_EQ(pass->isClean(), row.clean) << row.name;
        const Region region = damage();
        EXPECT_EQ(region.min(), row.expected.min()) << row.name;
        EXPECT_EQ(region.max(), row.expected.max()) << row.name;
        run();
        // Without this reset the item would keep asking for full redraws and hide the result of
        // any row added after it.
        scene.alwaysRedraw = false;
        EXPECT_TRUE(pass->isClean()) << row.name << ": the frame consumed the change";
    }

    // Behind the eye of a perspective camera (clip w <= 0): everything.
    static_cast<K7Renderer::Projection&>(camera) = K7Renderer::makePerspective(1.f, 1.f, 0.1f, 10.f);
    // Draws once with the new projection, so that the damage measured next comes from the box and
    // not from the change of camera.
    run();
    // The camera looks down the negative z axis, so z from 1 to 2 gives a clip w from -1 to -2.
    // Dividing by it would yield a meaningless rectangle, hence the whole viewport.
    pass->addDirtyBox(Box3(Eigen::Vector3f(-1.f, -1.f, 1.f), Eigen::Vector3f(1.f, 1.f, 2.f)));
    EXPECT_EQ(damage().max(), viewport.max());
}

TEST_F(SceneRenderTest, FormatsAndUnreadableRecords)
{
    EXPECT_EQ(pass->outputFormat(GL_RGBA8), GLenum(GL_SRGB8_ALPHA8)) << "no document: both disabled";
    EXPECT_EQ(pass->outputFormat(GL_RGBA16F), GLenum(GL_RGBA16F));
    EXPECT_EQ(pass->inputFormat(GL_RGBA8), GLenum(GL_RGBA8));
    EXPECT_EQ(pass->depthUsage(), K7Renderer::Compositor::UsesDepth);
    EXPECT_EQ(pass->outputUsage(), K7Renderer::Compositor::Replace);
    // Temporal accumulation needs more precision than 8 bits, so the output becomes half float
    // whichever 8-bit format the chain proposes.
    setSettings(true, 8, false, 16);
    EXPECT_EQ(pass->outputFormat(GL_RGBA8), GLenum(GL_RGBA16F));
    EXPECT_EQ(pass->outputFormat(GL_SRGB8_ALPHA8), GLenum(GL_RGBA16F));
    EXPECT_TRUE(pass->isTemporalAntialiasingEnabled());
    EXPECT_TRUE(pass->isAccumulating());

    // A record of the wrong class and a missing one: disabled, reported once each, never thrown.
    setSettings(false, 0, true, 16, false, false);
    // setSettings() was told to leave both records out. The temporal one is then filled with the
    // derived class, while the subsurface one stays missing, so both failures are met in the same
    // frames.
    root.setObject("temporalAntialiasParameters", data.createObject("DerivedTemporalRecord"));
    // Static because a message handler is a plain function pointer: the lambda cannot capture and
    // reaches only static storage. It is cleared since it outlives one run of the test.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    // Several rounds, each reading the settings through a getter, the format and a full frame, so
    // that a repeated report would show up in the counts below.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(EXPECT_FALSE(pass->isTemporalAntialiasingEnabled()));
        EXPECT_EQ(pass->outputFormat(GL_RGBA8), GLenum(GL_SRGB8_ALPHA8));
        EXPECT_NO_THROW(run());
    }
    // Restored before the counts are checked, so that later messages go to the usual handler.
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages.filter(QStringLiteral("temporalAntialiasParameters")).size(), 1)
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("Bad typed access : invalid type")).size(), 1);
    EXPECT_EQ(messages.filter(QStringLiteral("subsurfaceScatteringParameters")).size(), 1);
    EXPECT_EQ(messages.filter(QStringLiteral("Null object access is invalid.")).size(), 1);
}

TEST_F(SceneRenderTest, AccumulationIsARunningMeanThenAnAverageOfWeightOneIn64)
{
    // The limit of 100 is above the 72 frames fed, so the pass is still accumulating at every step
    // of the loop.
    setSettings(true, 100, false, 16);
    std::vector<float> values;
    QStringList list;
    for (int k = 0; k < 72; ++k) {
        // 37 is odd, so the first 64 values are all different multiples of 1/64: 11/64, then
        // 48/64, then 21/64. Successive frames differ clearly, and a wrong weight would show in
        // the mean.
        values.push_back(float((k * 37 + 11) % 64) / 64.f); // exact in the 11-bit float of the frame texture
        // Nine significant digits are enough for a float to survive the trip through text
        // unchanged.
        list << QString::number(double(values.back()), 'g', 9);
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/accumulation_reference.py"), list.join(QLatin1Char(',')) });
    // A missing interpreter, a timeout and a failing script all end here, and the test is skipped
    // rather than failed.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        GTEST_SKIP() << "no python3 with numpy: " << python.readAllStandardError().toStdString();
    const QStringList expected = QString::fromLatin1(python.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    ASSERT_EQ(expected.size(), int(values.size()));

    // The pixel at column 32 of row 32, index 2080. One pixel is enough because the scene is a
    // single flat colour.
    const size_t centre = size_t(kSize / 2 * kSize + kSize / 2);
    float previous = 0.f;
    for (size_t k = 0; k < values.size(); ++k) {
        ASSERT_TRUE(pass->isAccumulating());
        // Requests the next frame of the accumulation. It is needed each time, since the new
        // colour alone does not make the pass dirty.
        pass->continueAccumulation();
        setColor(values[k]);
        run();
        // The count keeps growing past 64, although the weight of a new frame stops shrinking
        // there.
        EXPECT_EQ(pass->accumulatedFrames(), int(k + 1));
        // Each blend rounds to half floats: the error may grow by about a unit in the last place per frame.
        const float tolerance = 2e-3f + 1e-4f * float(k);
        const float value = keptRed()[centre];
        EXPECT_NEAR(value, expected[int(k)].toFloat(), tolerance) << "frame " << k;
        // From the 64th frame on each frame moves the output by 1/64 of its distance to the frame.
        if (k >= 64) {
            // With an output of 0.5 and a frame of 0.75, the step is 0.25 / 64, about 0.0039. A
            // plain mean would keep taking smaller steps, 1/72 at the last frame. The check starts
            // from the measured previous output, so earlier rounding does not count.
            EXPECT_NEAR(value - previous, (values[k] - previous) / 64.f, 1e-3f) << "frame " << k;
        }
        previous = value;
    }
    // A restart: the next frame replaces the output.
    pass->invalidate();
    // Exactly representable in half float, so the replaced output can be compared without the
    // growing tolerance used above.
    setColor(0.875f);
    run();
    EXPECT_FLOAT_EQ(keptRed()[centre], 0.875f);
    // Suspended, the accumulation asks for no redraw.
    pass->setAccumulationSuspended(true);
    pass->continueAccumulation();
    EXPECT_TRUE(pass->isClean());
}

TEST_F(SceneRenderTest, SubsurfaceStepsRunInOrderWithTheirTexturesUnlessTheViewerDisablesThem)
{
    // 24 samples, unlike the 16 that the other steps receive, so the test can tell whether the
    // setting reached the composite step.
    setSettings(false, 8, true, 24);
    CompositorContext& c = chain.context();
    // Stands in for an earlier pass that produced the shadow mask: the texture is published under
    // the key where the scene pass looks for it. Only its id matters here, so 4 by 4 is enough.
    const K7Renderer::OglTextureRef shadow = c.acquireTexture(
        CompositorContext::ShadowMaskKey, 0, { 4, 4, OglUtils::OglTextureDesc::Immutable, GL_RG16F });

    // The viewer's switch wins over the document, whose record enables the effect.
    pass->setSubsurfaceScatteringDisabled(true);
    run();
    EXPECT_EQ(scene.techniques, std::vector<int>({ K7Renderer::Shading }));
    // One draw for each bucket, in order: index 0 is bucket 0 and index 1 is bucket 2.
    ASSERT_EQ(scene.draws->size(), 2u);
    EXPECT_EQ((*scene.draws)[0].parameters.shadowTexture, 0) << "queues 0 and 1 draw without the mask";
    EXPECT_EQ((*scene.draws)[1].parameters.shadowTexture, int32_t(shadow.id));
    EXPECT_EQ((*scene.draws)[1].parameters.subsurfaceDiffuseTexture, 0) << "no diffuse texture";

    pass->setSubsurfaceScatteringDisabled(false);
    // Forces a full redraw, so that each step has something to draw in this second frame.
    pass->invalidate();
    // Both logs are emptied so that the lists below describe the second frame only.
    scene.techniques.clear();
    scene.draws->clear();
    run();
    // Four gatherings queue eight items, two per technique, yet only four are drawn. The order
    // check after the loop shows which: bucket 2 is left out of the shading step and drawn by the
    // three others.
    EXPECT_EQ(scene.techniques,
        std::vector<int>(
            { K7Renderer::Shading, K7Renderer::Sss, K7Renderer::SssComposite, K7Renderer::SssSpecularEmissive }));
    std::vector<int> order;
    for (const DrawRecord& draw : *scene.draws) {
        order.push_back(draw.technique);
        if (draw.technique == K7Renderer::SssComposite) {
            EXPECT_NE(draw.parameters.subsurfaceDiffuseTexture, 0);
            EXPECT_EQ(draw.parameters.subsurfaceDepthTexture, int32_t(c.findTexture(CompositorContext::DepthKey).id));
            EXPECT_EQ(draw.parameters.subsurfaceSampleCount, 24);
        } else {
            // Only the composite step reads the diffuse texture. The others get none, and 16
            // samples in place of the document's 24.
            EXPECT_EQ(draw.parameters.subsurfaceDiffuseTexture, 0);
            EXPECT_EQ(draw.parameters.subsurfaceSampleCount, 16);
        }
        if (draw.bucket == 2) {
            EXPECT_EQ(draw.parameters.shadowTexture, int32_t(shadow.id));
        }
    }
    EXPECT_EQ(order,
        std::vector<int>(
            { K7Renderer::Shading, K7Renderer::Sss, K7Renderer::SssComposite, K7Renderer::SssSpecularEmissive }))
        << "bucket 0, then the three subsurface steps of bucket 2";
    // An id of 0 means that nothing is registered under that name.
    EXPECT_EQ(c.findTexture(std::string("diffuse")).id, 0u) << "gone with the pass's scope";
}

// Writes a binary PPM with the red value repeated as grey. Row 0 is the bottom one, so the picture
// is upside down, which does not matter because both files are written the same way.
void writePpm(const QString& path, const std::vector<float>& red)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("P6\n") + QByteArray::number(kSize) + ' ' + QByteArray::number(kSize) + "\n255\n");
    QByteArray rgb;
    for (float value : red) {
        // Clamped before rounding, so that a value outside 0 to 1 cannot wrap around in a byte.
        // For example 0.25 gives 63.75, stored as 64.
        const char byte = char(std::lround(std::min(std::max(value, 0.f), 1.f) * 255.f));
        rgb.append(byte).append(byte).append(byte);
    }
    file.write(rgb);
}

TEST_F(SceneRenderTest, APartialRedrawChangesNoPixelOutsideItsRegion)
{
    setColor(0.25f);
    run();
    std::vector<float> before = keptRed();
    // The whole scene changes colour while only a quarter-sized square is marked dirty, so any
    // drawing outside the region would leave visibly different pixels.
    setColor(0.75f);
    pass->addDirtyUvRect(SceneRender::UvRect(Eigen::Vector2f(0.25f, 0.25f), Eigen::Vector2f(0.5f, 0.5f)));
    const Region region = damage();
    ASSERT_EQ(region.min(), Eigen::Vector2i(16, 16));
    ASSERT_EQ(region.max(), Eigen::Vector2i(32, 32));
    run();
    std::vector<float> after = keptRed();
    int inside = 0;
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x) {
            const size_t i = size_t(y * kSize + x);
            // Counts the pixels that really changed. The threshold is well below the jump from
            // 0.25 to 0.75 and well above rounding noise.
            inside += std::abs(after[i] - before[i]) > 0.1f;
            after[i] = before[i] = 0.f; // left out of the comparison below
        }
    // Zeroing the square in both images hides what happened inside it, so the redraw has to be
    // proved here: a pass that drew nothing would also leave the outside untouched.
    EXPECT_EQ(inside, 16 * 16) << "the region is redrawn";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = QDir(dir.path()).filePath(QStringLiteral("before.ppm"));
    const QString second = QDir(dir.path()).filePath(QStringLiteral("after.ppm"));
    writePpm(first, before);
    writePpm(second, after);
    QProcess compare;
    // The AE metric is written to standard error, and the null: output discards the difference
    // image, so no third file is made.
    compare.start(QStringLiteral("compare"),
        { QStringLiteral("-metric"), QStringLiteral("AE"), first, second, QStringLiteral("null:") });
    ASSERT_TRUE(compare.waitForFinished(60000));
    // Exactly zero is required: the outside pixels must be kept as they were, not redrawn to a
    // close value.
    EXPECT_EQ(QString::fromLocal8Bit(compare.readAllStandardError()).trimmed(), QStringLiteral("0"));
}

} // namespace
} // namespace Qvx
