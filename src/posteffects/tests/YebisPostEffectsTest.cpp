// The bridge's frame as the engine sees it: a recording context checks the order and the arguments of the calls
// for one table of trees, the registrations that happen only when a GL name changes, a new initialisation on a
// resize, and the status lines of failed and recovered initialisations.

#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "engines/posteffects/src/PostFxContext.h"
#include "log/tests/RecordingDelegate.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "posteffects/src/DataPostEffectsParameters.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "testsupport/src/GlTestContext.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// The camera's two members the bridge reads, until the camera module brings its class.
class FakeCamera : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(FakeCamera)
    float focusDistance = 2.5f;
    // These defaults open the expected "lens 2.5 0.125 ..." line in the table of edits, so
    // changing either one means changing that row as well.
    float aperture = 0.125f;
};
// The bridge cannot know this test type, so it can reach the two fields only through the names
// listed here; renaming one breaks the camera row of the table.
QVX_DATA_DESCRIPTOR(FakeCamera, PaintData::DataObjectBase, QVX_DATA_FIELD(focusDistance) QVX_DATA_FIELD(aperture))

QStringList* g_calls = nullptr;
int g_failures = 0; // initialisations still to fail

// Widens the float and prints eight significant digits, enough to show its rounding: 0.9f becomes
// 0.89999998, while 0.1f still prints as 0.1 because trailing zeros are dropped. The expected
// lines below are written in this form.
QString f(float v)
{
    return QString::number(double(v), 'g', 8);
}

// Stands in for the engine: an override that changes state appends one line with the call's name
// and the arguments worth checking to the list behind g_calls. Arguments that are left unnamed are
// not recorded, so the expectations say nothing about them.
class RecordingContext : public PostFx::Context
{
public:
    // Needs g_calls to be set. SetUp does so before the first frame, and TearDown clears it only
    // after the manager is gone.
    void add(const QString& call) { *g_calls << call; }
    int initialize(int w, int h, GLuint, uint32_t a, uint32_t b, uint32_t, const PostFx::Configuration&) override
    {
        // Recorded before the outcome is decided, so a failed attempt leaves its line too.
        add(QStringLiteral("initialize %1x%2 %3 %4").arg(w).arg(h).arg(a).arg(b));
        // Any result other than 0 means failure. With g_failures at 3, the first three attempts
        // return 1 and the fourth succeeds, whichever context objects they run on, because the
        // counter is global.
        if (g_failures > 0) {
            --g_failures;
            return 1;
        }
        // The size is taken over only on success; a context whose initialisation failed goes on
        // reporting 0 by 0.
        width_ = w;
        height_ = h;
        return 0;
    }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void release() override { add(QStringLiteral("release")); }
    void resetColorMatrix(int i) override { add(QStringLiteral("resetColorMatrix %1").arg(i)); }
    // A bool goes through the integer overload of arg, so the switches read as 0 or 1.
    void setAntialiasEnable(bool e) override { add(QStringLiteral("antialias %1").arg(e)); }
    void setDepthOfFieldEnable(bool e) override { add(QStringLiteral("dof %1").arg(e)); }
    void setFocusPoint(int v, float x, float y) override
    {
        // The first arg uses up %1, then the two-string overload fills the lowest markers left, %2
        // and %3, in one pass.
        add(QStringLiteral("focusPoint %1 %2 %3").arg(v).arg(f(x), f(y)));
    }
    void setDepthOfFieldLens(float a, float b, float c, float d, float e, float g) override
    {
        add(QStringLiteral("lens %1 %2 %3 %4 %5 %6").arg(f(a), f(b), f(c), f(d), f(e), f(g)));
    }
    void setDepthOfFieldEdgeQuality(int q) override { add(QStringLiteral("edgeQuality %1").arg(q)); }
    void setTonemap(float e, int fn, float m, float g, float d) override
    {
        add(QStringLiteral("tonemap %1 %2 %3 %4 %5").arg(f(e)).arg(fn).arg(f(m), f(g), f(d)));
    }
    void setSaturation(int, float v) override { add(QStringLiteral("saturation %1").arg(f(v))); }
    void setContrast(int, float v) override { add(QStringLiteral("contrast %1").arg(f(v))); }
    void setBrightness(int, float v) override { add(QStringLiteral("brightness %1").arg(f(v))); }
    void setBias(int, float v, float k) override { add(QStringLiteral("bias %1 %2").arg(f(v), f(k))); }
    void setGrayscale(int) override { add(QStringLiteral("grayscale")); }
    void setNegative(int) override { add(QStringLiteral("negative")); }
    void setSepiaTone(int, float v) override { add(QStringLiteral("sepia %1").arg(f(v))); }
    void setColorTemperature(int, float k, float l) override
    {
        add(QStringLiteral("temperature %1 %2").arg(f(k), f(l)));
    }
    void setWhiteBalance(int, float k, float l) override { add(QStringLiteral("whiteBalance %1 %2").arg(f(k), f(l))); }
    void setGlareParameters(float l, float t, float s, float r) override
    {
        add(QStringLiteral("glare %1 %2 %3 %4").arg(f(l), f(t), f(s), f(r)));
    }
    void setGlareShape(int s) override { add(QStringLiteral("glareShape %1").arg(s)); }
    // Shares its word with the overload below. The number of values tells them apart: "distortion
    // 1" is the switch, "distortion 1 0.78539819" the strength and the angle.
    void setLensDistortionEnable(bool e) override { add(QStringLiteral("distortion %1").arg(e)); }
    void setLensDistortion(float p, float fov) override { add(QStringLiteral("distortion %1 %2").arg(f(p), f(fov))); }
    void setLensDistortionEdge(float r, float s) override
    {
        add(QStringLiteral("distortionEdge %1 %2").arg(f(r), f(s)));
    }
    void setLensDistortionOption(int o) override { add(QStringLiteral("distortionOption %1").arg(o)); }
    void setVignette(float s, float d) override { add(QStringLiteral("vignette %1 %2").arg(f(s), f(d))); }
    void setScenePerspective(float n, float fa, float fov) override
    {
        add(QStringLiteral("perspective %1 %2 %3").arg(f(n), f(fa), f(fov)));
    }
    void setDeltaTime(float s) override { add(QStringLiteral("deltaTime %1").arg(f(s))); }
    void setSceneLuminanceScale(float s) override { add(QStringLiteral("luminanceScale %1").arg(f(s))); }
    // Only the GL name is kept, since a change of name is what makes the bridge register again.
    void registerSceneSource(GLuint t, int, int, GLenum) override { add(QStringLiteral("source %1").arg(t)); }
    void setDepthFactorSource(int, GLuint t, int, int, GLenum, int, float, float) override
    {
        add(QStringLiteral("depth %1").arg(t));
    }
    // The size is recorded and the GL name is not: the target is a real texture whose name GL
    // picks at run time, so a fixed expected line could not contain it.
    void registerOutputSurface(GLuint, int w, int h, GLenum, int, int) override
    {
        add(QStringLiteral("output %1x%2").arg(w).arg(h));
    }
    void unregisterDeviceTexture(GLuint t) override { add(QStringLiteral("unregister %1").arg(t)); }
    void unregisterDeviceSurface(GLuint) override { add(QStringLiteral("unregisterSurface")); }
    void setAlphaOutputParameters(int m, float s) override { add(QStringLiteral("alpha %1 %2").arg(m).arg(f(s))); }
    void applyEffects(uint32_t flags) override { add(QStringLiteral("apply %1").arg(flags)); }

private:
    int width_ = 0;
    int height_ = 0;
};

class YebisPostEffectsTest : public ::testing::Test
{
protected:
    // The manager is a member with an initialiser and therefore exists before this runs. The
    // factory set here has to be in place by the first frame, when the context is wanted, and
    // g_calls must already point at the list by then.
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // working GL context.
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        g_calls = &calls;
        g_failures = 0;
        PostFx::Context::setFactory([] { return std::make_unique<RecordingContext>(); });
        glContext = std::make_unique<OglUtils::OglContextData>();
        // Only the target is created in GL. Source and depth carry invented names, 7001 and 7002,
        // which lets the expected lines spell them out.
        target = texture(64, 32);
        source = OglUtils::OglTexture { 7001, { 64, 32, OglUtils::OglTextureDesc::Immutable, GL_RGBA16F } };
        depth = OglUtils::OglTexture { 7002, { 64, 32, OglUtils::OglTextureDesc::Immutable, GL_DEPTH_COMPONENT32F } };
    }
    // The manager goes first, while the call list and the GL data are still there, because
    // dropping it may release a recording context, and that writes through g_calls.
    void TearDown() override
    {
        manager.reset();
        // An empty factory takes the recording one away again, so tests that run later in the same
        // process do not get it.
        PostFx::Context::setFactory(PostFx::Context::Factory());
        glDeleteTextures(1, &target.id);
        glContext.reset();
        g_calls = nullptr;
    }
    static OglUtils::OglTexture texture(uint32_t w, uint32_t h)
    {
        OglUtils::OglTexture made { OglUtils::createTexture(GL_TEXTURE_2D),
            { w, h, OglUtils::OglTextureDesc::Immutable, GL_RGBA16F } };
        made.setTextureData();
        return made;
    }
    // The numbers come back in the expected "perspective 0.1 100 0.5". Everything else a frame
    // depends on is in the fixture, so tests change target or the parameter tree and call this
    // again.
    bool frame() { return manager->render(target, depth, source, 0.1f, 100.f, 0.5f, *glContext, false); }
    // The returned object is a handle into the manager's own tree, so setting a primitive on it is
    // seen by the next frame.
    Object effect(const char* member) { return manager->parameters().getObject(member); }

    // Declared first and so destroyed last, after everything that needs a current GL context.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> glContext;
    std::unique_ptr<PostEffectsManager_> manager = std::make_unique<PostEffectsManager_>();
    OglUtils::OglTexture target, source, depth;
    // Declared after the manager, so it would be destroyed before it; this is why TearDown resets
    // the manager by hand.
    QStringList calls;
};

// Compares the complete list, so an extra, missing or moved call fails the test. The effects are
// off by default, yet their neutral values are still sent. The angle 0.78539819 is 45 degrees in
// radians and the delta time 0.016666668 is one sixtieth of a second.
TEST_F(YebisPostEffectsTest, TheFirstFrameInitialisesRegistersAndSendsTheDefaultsInOrder)
{
    ASSERT_TRUE(frame());
    const QStringList expected = { "initialize 64x32 4 6", "resetColorMatrix 1", "antialias 0", "dof 0",
        "tonemap 1 0 32 1 0", "resetColorMatrix 1", "saturation 1", "contrast 1", "brightness 1", "bias 0 1", "sepia 0",
        "temperature 6500 1", "whiteBalance 6500 1", "glare 0 0.89999998 1 3", "glareShape 7", "distortion 0",
        "distortion 1 0.78539819", "distortionEdge 0.050000001 1", "distortionOption 1", "vignette 0 0",
        "perspective 0.1 100 0.5", "deltaTime 0.016666668", "luminanceScale 1", "source 7001", "depth 7002",
        "output 64x32", "alpha 0 1", "apply 0" };
    EXPECT_EQ(calls, expected) << calls.join('\n').toStdString();

    // The next frame registers nothing again; a resize initialises and registers anew.
    calls.clear();
    ASSERT_TRUE(frame());
    // The other calls may repeat on each frame; only initialisation and registration must stay
    // away while size and names are unchanged.
    EXPECT_TRUE(calls.filter(QRegularExpression("^(initialize|source|depth|output)")).isEmpty());
    glDeleteTextures(1, &target.id);
    // GL may hand the deleted name out again, so the new size is the change that can be relied on
    // here.
    target = texture(32, 16);
    calls.clear();
    ASSERT_TRUE(frame());
    // Source and depth keep their names and are registered again all the same, because the new
    // initialisation starts without any registration.
    EXPECT_EQ(calls.filter(QRegularExpression("^(initialize|source|depth|output)")),
        (QStringList { "initialize 32x16 4 6", "source 7001", "depth 7002", "output 32x16" }));
}

// One row per tree edit: the calls it changes.
TEST_F(YebisPostEffectsTest, EachEditReachesTheEngineAsItsCall)
{
    // Has to come before the table runs, since the camera row creates its object by class name.
    DataTypeRegistry::registerClass<FakeCamera>();
    DataContext cameras;
    const struct
    {
        const char* name;
        std::function<void()> edit;
        QStringList present;
    } table[] = {
        { "tone function -5",
            [&] {
                // The row expects the index -5 to reach the engine as -1.
                effect("toneMapParameters").setPrimitive("enable", Primitive(true));
                effect("toneMapParameters").setPrimitive("functionIndex", Primitive(PaintData::EnumBase(-5)));
            },
            { "tonemap 1 -1 32 1 0" } },
        { "glare threshold and remap 0",
            [&] {
                // Both zeros are expected to arrive as 0.0001, which as a float prints as
                // 9.9999997e-05.
                Object glare = effect("glareParameters");
                glare.setPrimitive("enable", Primitive(true));
                glare.setPrimitive("threshold", Primitive(0.f));
                glare.setPrimitive("remapFactor", Primitive(0.f));
            },
            { "glare 1 9.9999997e-05 1 9.9999997e-05" } },
        { "lens fov 180",
            [&] {
                // 180 degrees is expected as pi in radians, 3.1415927.
                effect("lensDistortion").setPrimitive("enable", Primitive(true));
                effect("lensDistortion").setPrimitive("fovInDeg", Primitive(180.f));
            },
            { "distortion 1", "distortion 1 3.1415927" } },
        { "vignette on",
            [&] {
                effect("vignette").setPrimitive("enable", Primitive(true));
                effect("vignette").setPrimitive("strength", Primitive(0.5f));
            },
            { "vignette 0.5 0.1" } },
        { "depth of field without a camera", [&] { effect("dofParameters").setPrimitive("enable", Primitive(true)); },
            { "dof 0" } },
        { "depth of field with a camera", [&] { manager->setCamera(cameras.createObject("FakeCamera")); },
            { "dof 1", "focusPoint -1 0.5 0.5", "lens 2.5 0.125 1 0.5 0.78539819 0.024", "edgeQuality 4" } },
        { "disabled colour correction keeps the defaults",
            [&] { effect("colorCorrection").setPrimitive("saturation", Primitive(0.f)); }, { "saturation 1" } },
    };
    // The rows share one manager and their edits add up, so the order matters: the camera row
    // expects "dof 1" only because the row before it switched depth of field on.
    for (const auto& row : table) {
        row.edit();
        // Cleared after the edit, so that only calls made by the frame itself are searched.
        calls.clear();
        ASSERT_TRUE(frame());
        // Looks for whole lines anywhere in the frame; their order is left to the first test.
        for (const QString& call : row.present)
            EXPECT_TRUE(calls.contains(call)) << row.name << ": " << call.toStdString() << "\n"
                                              << calls.join('\n').toStdString();
    }
}

// Three failed frames and two good ones must give just two messages: the first failure speaks, the
// next two stay silent, the recovery speaks, and the fifth frame has nothing new to say.
TEST_F(YebisPostEffectsTest, StatusLinesAreWrittenOncePerChange)
{
    GlobalRecorder recorder;
    g_failures = 3;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frame());
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());
    QStringList lines;
    // Other channels may write during the frames, so only the bridge's own lines are compared.
    for (const Recorded& line : recorder.recorder->taken())
        if (line.channel == QLatin1String("Post Effects"))
            lines << line.message;
    EXPECT_EQ(lines, (QStringList { "Yebis context init failed.", "Yebis initialization Ok." }));
    // One release for each failed attempt. The context that succeeded is still held at this point
    // and adds none.
    EXPECT_EQ(calls.filter("release").size(), 3);
}

} // namespace
} // namespace Qvx
