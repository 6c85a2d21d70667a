// The environment shadow pass on the software renderer: its answers and inputs hash (against values of a Python
// reference), the batches it accumulates and what restarts them, the light camera, and the mask of a box floating
// over a plane under a light straight above against a numpy ray cast of the same scene.

#include "renderer/src/ShadowMask.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/EnvironmentLighting.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/World.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx {
namespace K7Renderer {
namespace {

// Width and height of the target, of the viewport and of the reference image, so the pixel counts
// below follow from it: 96 * 96 = 9216.
constexpr int kSize = 96;

// What the materials' shadow variant writes: the world normal and the clip w.
const char kNormalWVertex[] = R"(#version 330
in vec3 in_position;
in vec3 in_normal;
uniform mat4 mvp;
uniform mat4 world;
out vec3 normal;
out float clipW;
void main()
{
    normal = mat3(world) * in_normal;
    gl_Position = mvp * vec4(in_position, 1.0);
    clipW = gl_Position.w;
}
)";

// Interpolation across a triangle can shorten a normal, so it is normalised again per pixel. Clip
// w goes to alpha, which needs a target that stores unclamped floats.
const char kNormalWFragment[] = R"(#version 330
in vec3 normal;
in float clipW;
out vec4 ocolor0;
void main()
{
    ocolor0 = vec4(normalize(normal), clipW);
}
)";

// These four numbers feed the mesh, the world box of the draw item and the arguments of the Python
// reference, so all three describe the same scene. The box bottom at 0.5 leaves a gap above the
// plane at y = 0.
const float kPlaneHalf = 2.f;
const float kBoxHalf = 0.5f;
const float kBoxBottom = 0.5f;
const float kBoxTop = 1.f;

// Position and normal of every vertex, three per triangle.
std::vector<float> boxOnPlane()
{
    // Seven quads of six vertices with six floats each give 252 floats. SetUp divides by 6 to get
    // the 42 vertices.
    std::vector<float> data;
    // Splits a quad along the diagonal a-c. The corners must run counter-clockwise when seen from
    // the side n points to; n is stored as given and not derived from the corners, so both have to
    // be kept in step.
    auto quad = [&](const Eigen::Vector3f& a, const Eigen::Vector3f& b, const Eigen::Vector3f& c,
                    const Eigen::Vector3f& d, const Eigen::Vector3f& n) {
        // The normal is repeated for all six vertices, so corners shared by two faces are not
        // smoothed and each face keeps one flat normal.
        for (const Eigen::Vector3f* v : { &a, &b, &c, &a, &c, &d })
            data.insert(data.end(), { v->x(), v->y(), v->z(), n.x(), n.y(), n.z() });
    };
    const float p = kPlaneHalf;
    quad({ -p, 0, -p }, { -p, 0, p }, { p, 0, p }, { p, 0, -p }, Eigen::Vector3f::UnitY());
    const float b = kBoxHalf;
    const float l = kBoxBottom;
    const float h = kBoxTop;
    quad({ -b, h, -b }, { -b, h, b }, { b, h, b }, { b, h, -b }, Eigen::Vector3f::UnitY());
    quad({ -b, l, -b }, { b, l, -b }, { b, l, b }, { -b, l, b }, -Eigen::Vector3f::UnitY());
    quad({ -b, l, b }, { b, l, b }, { b, h, b }, { -b, h, b }, Eigen::Vector3f::UnitZ());
    quad({ b, l, -b }, { -b, l, -b }, { -b, h, -b }, { b, h, -b }, -Eigen::Vector3f::UnitZ());
    quad({ b, l, b }, { b, l, -b }, { b, h, -b }, { b, h, b }, Eigen::Vector3f::UnitX());
    quad({ -b, l, -b }, { -b, l, b }, { -b, h, b }, { -b, h, -b }, -Eigen::Vector3f::UnitX());
    return data;
}

// The normal starts at byte 12, after three position floats of 4 bytes. This must match the order
// in which boxOnPlane() writes its values.
const OglUtils::VertexAttributeDesc kLayout[]
    = { { OglUtils::Position, 3, 0, 0 }, { OglUtils::Normal, 3, 12, 0 }, { 0, 0, 0, 0 } };

// Emits the scene in the shadow technique only, into bucket 2 with its world box; counts the requests.
class NormalWMeshes : public Renderable
{
public:
    // Borrowed pointers, null until SetUp assigns them: the fixture owns the buffer, and the
    // program comes from the context's program cache.
    const OglUtils::VertexBuffer* buffer = nullptr;
    const OglUtils::OglProgram* program = nullptr;
    // Counts the calls to render() for the shadow technique, so a test can tell how many views a
    // pass drew. Tests that compare it reset it or account for earlier calls.
    int shadowRequests = 0;

    void render(DrawList& list, const DrawParameters& parameters, OglUtils::OglContextData&) override
    {
        if (list.technique != Shadow)
            return;
        ++shadowRequests;
        // The camera comes from the caller, so the same code serves the viewer's camera and a
        // light camera. Column vectors are used, hence the order projection, view, transform.
        const Eigen::Matrix4f mvp = parameters.camera.projection * parameters.camera.view * parameters.transform;
        const Eigen::Matrix4f world = parameters.transform;
        RenderItem item;
        item.geometry = buffer;
        item.program = program;
        item.bounds = Eigen::AlignedBox3f(
            Eigen::Vector3f(-kPlaneHalf, 0, -kPlaneHalf), Eigen::Vector3f(kPlaneHalf, kBoxTop, kPlaneHalf));
        // The lambda runs after this call, when the list is drawn, so both matrices are captured
        // by value. Capturing locals by reference would leave it reading dead stack memory.
        item.setUniforms
            = [mvp, world](OglUtils::OglProgram::Binder& binder, TexturesBinder&, const RendererParameters&) {
                  OglUtils::setMat4(binder.uniform("mvp"), mvp.data());
                  OglUtils::setMat4(binder.uniform("world"), world.data());
              };
        item.setStates = [](OglUtils::OglStates* states) { states->set(OglUtils::OglStates::DepthTest, true); };
        list.add(2, item);
    }
};

// Runs the pass through a real compositor chain with one mesh entity and one environment entity.
// Tests change the rays, camera, target or pass settings, call run(), then read the result texture
// back.
class ShadowMaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The GL checks come first because the programs, buffers and textures created below need a
        // current context.
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        meshes.program
            = context->programCache.program(kNormalWVertex, kNormalWFragment, OglUtils::defaultVertexAttributes());
        ASSERT_TRUE(meshes.program->isLinked());
        const std::vector<float> vertices = boxOnPlane();
        buffer = std::make_unique<OglUtils::VertexBuffer>(uint32_t(vertices.size() / 6), kLayout);
        buffer->upload(vertices.data(), GL_STATIC_DRAW);
        meshes.buffer = buffer.get();
        meshEntity = std::make_unique<ecs::ScopedEntity>(
            registerRenderable(world, &meshes, ecs::Scene3D, RenderableSpace::Also3D));
        environmentEntity = std::make_unique<ecs::ScopedEntity>(world);
        Environment& environment = world.registry.assignTag<Environment>(environmentEntity->entity());
        // The environment holds a pointer to the fixture's vector, so setRays() and rays.clear()
        // reach the pass without touching the entity again.
        environment.lightRays = &rays;
        auto pass = std::make_unique<ShadowMask>();
        // The raw pointer is taken before the move, since the chain owns the pass afterwards. The
        // pass starts disabled and must be switched on for the chain to run it.
        mask = pass.get();
        mask->setEnabled(true);
        chain.addCompositor(1, std::move(pass));
        camera.viewport = Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        // Assigns the projection part of the camera only; the viewport set above is kept.
        static_cast<Projection&>(camera) = makePerspective(float(M_PI / 4), 1.f, 0.5f, 20.f);
        // The looking-at helper gives the pose of the camera in the world, so its inverse is the
        // view matrix.
        camera.view
            = K7Renderer::cameraLookingAt(Eigen::Vector3f(3.f, 4.f, 5.f), Eigen::Vector3f(0.f, 0.3f, 0.f)).inverse();
        setTargetSize(kSize);
    }
    void TearDown() override
    {
        // The chain needs the context to free its resources, so it is cleared first and the
        // context goes last. The GL context itself is a member and outlives this method.
        chain.clear(*context);
        glDeleteTextures(1, &target.id);
        meshEntity.reset();
        environmentEntity.reset();
        buffer.reset();
        context.reset();
    }

    // Immutable storage cannot be resized, so a new size means a new texture. The viewport is set
    // along with it so that both stay the same size.
    void setTargetSize(int size)
    {
        glDeleteTextures(1, &target.id);
        target = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(size), uint32_t(size), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        target.setTextureData();
        camera.viewport = Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(size, size));
    }

    // All rays point straight up and differ in intensity alone. With powers of two the sum in
    // green tells which rays were added: 3 is the first two, 7 the first three.
    void setRays(const std::vector<float>& intensities)
    {
        rays.clear();
        for (float intensity : intensities)
            rays.push_back(LightRay { 0.f, 1.f, 0.f, intensity });
    }

    // Renders one frame of the chain, which lets the pass draw at most one batch of rays.
    void run() { chain.render(world, camera, RenderFilter(), 1.f, target, *context); }

    OglTextureRef result() { return chain.context().findTexture(CompositorContext::ShadowMaskKey); }

    // Red and green of the result, row 0 at the bottom; empty without a result.
    std::vector<float> readResult()
    {
        const OglTextureRef texture = result();
        if (texture.id == 0)
            return {};
        // Two floats per pixel, tightly packed, to match GL_RG with GL_FLOAT below.
        std::vector<float> values(size_t(texture.desc.width * texture.desc.height * 2));
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_FLOAT, values.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return values;
    }

    // The summed intensity at the centre pixel (every pixel receives it), -1 without a result.
    float green()
    {
        const std::vector<float> values = readResult();
        if (values.empty())
            return -1.f;
        const size_t width = result().desc.width;
        // For a width of 96 this is ((48 * 96) + 48) * 2 + 1 = 9313, the green value of pixel (48,
        // 48). It relies on the result being square.
        return values[((width / 2) * width + width / 2) * 2 + 1];
    }

    // Members are destroyed in reverse order, so the GL context, declared first, goes last, and
    // the world outlives the scoped entities declared after it.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    std::unique_ptr<OglUtils::VertexBuffer> buffer;
    NormalWMeshes meshes;
    ecs::World world;
    std::unique_ptr<ecs::ScopedEntity> meshEntity;
    std::unique_ptr<ecs::ScopedEntity> environmentEntity;
    std::vector<LightRay> rays;
    CompositorChain chain;
    ShadowMask* mask = nullptr;
    Camera camera;
    OglUtils::OglTexture target;
};

// Needs no GL context: the pass is only constructed and questioned, never rendered.
TEST(ShadowMaskAnswers, DefaultsAnswersAndTheInputsHash)
{
    ShadowMask mask;
    EXPECT_FALSE(mask.isEnabled());
    EXPECT_FALSE(mask.isAccumulating());
    EXPECT_EQ(mask.inputUsage(), Compositor::InPlace);
    EXPECT_EQ(mask.outputUsage(), Compositor::NoOutput);
    EXPECT_EQ(mask.depthUsage(), Compositor::NoDepth);
    EXPECT_EQ(mask.outputFormat(GL_RGBA8), GLenum(GL_RGBA8));
    EXPECT_EQ(mask.inputFormat(GL_RGBA16F), GLenum(GL_RGBA16F));
    EXPECT_TRUE(mask.inputRegion(Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(4, 4)), Camera()).isEmpty());

    // Values of an independent Python reference (boost 1.74's hash_combine and float hash, modulo 2^64).
    const int size[2] = { 64, 32 };
    // The expected numbers pin the hashed values as well as their order and types, so a change to
    // any of these needs new reference values.
    const float ratio[2] = { 1.f, 1.f };
    const FrameDescription frame(size, GL_RGBA8, ratio);
    Camera perspective;
    perspective.kind = Camera::Perspective;
    perspective.fovY = 0.75f;
    perspective.aspect = 2.f;
    perspective.zNear = 0.1f;
    EXPECT_EQ(mask.inputsHash(frame, perspective), 0x68ab942fae7a7db5ull);
    Camera orthographic;
    orthographic.kind = Camera::Orthographic;
    orthographic.view(2, 3) = -3.f;
    orthographic.aspect = 1.f;
    orthographic.width = 4.f;
    orthographic.height = 4.f;
    EXPECT_EQ(mask.inputsHash(frame, orthographic), 0xd0a7c1b938502b7full);

    // Near, far and the batch size are not inputs; everything else is.
    const uint64_t base = mask.inputsHash(frame, perspective);
    perspective.zNear = 5.f;
    perspective.zFar = 50.f;
    // Only the batch size differs from the defaults here; the other arguments must repeat them, or
    // the comparison with base would fail.
    mask.setParameters(7, 0.0025f, 0.0005f, 3.f, 0.f, 0.45f, -1);
    EXPECT_EQ(mask.inputsHash(frame, perspective), base);
    // Differs from the call above in the last argument alone, which shows that this argument
    // enters the hash.
    mask.setParameters(7, 0.0025f, 0.0005f, 3.f, 0.f, 0.45f, 5);
    EXPECT_NE(mask.inputsHash(frame, perspective), base);
}

TEST(ShadowMaskAnswers, TheLightCameraLooksAlongTheRotatedRay)
{
    // Parallel to Y: the side axis is +X.
    const Eigen::Matrix4f above = ShadowMask::lightView(Eigen::Vector3f(0.f, 1.f, 0.f), 0.f);
    // Row 0 is the side axis and row 2 the ray. The -1 in row 2 puts the eye one unit along the
    // ray, so a point at y = 1 gets view depth 0.
    EXPECT_TRUE(above.row(0).isApprox(Eigen::RowVector4f(1.f, 0.f, 0.f, 0.f)));
    EXPECT_TRUE(above.row(2).isApprox(Eigen::RowVector4f(0.f, 1.f, 0.f, -1.f)));
    EXPECT_TRUE(above.row(1).isApprox(Eigen::RowVector4f(0.f, 0.f, -1.f, 0.f), 1e-6f));
    // A quarter turn takes +X to -Z.
    const Eigen::Matrix4f turned = ShadowMask::lightView(Eigen::Vector3f(1.f, 0.f, 0.f), 0.25f);
    // The second argument of lightView counts full turns, so 0.25 is 90 degrees. The extra
    // parentheses keep the comma in block<1, 3> from splitting the macro arguments.
    EXPECT_TRUE((turned.block<1, 3>(2, 0).isApprox(Eigen::RowVector3f(0.f, 0.f, -1.f), 1e-6f)));

    // Bounds far from the origin along the ray stay inside the depth range.
    const Eigen::AlignedBox3f high(Eigen::Vector3f(-1.f, 5.f, -1.f), Eigen::Vector3f(1.f, 6.f, 1.f));
    // One ray parallel to Y, which needs its own side axis, and one oblique ray of unit length
    // (0.36 + 0.64 = 1).
    for (const Eigen::Vector3f& direction : { Eigen::Vector3f(0.f, 1.f, 0.f), Eigen::Vector3f(0.6f, 0.8f, 0.f) }) {
        const Camera light = ShadowMask::lightCamera(direction, 0.1f, 3, high);
        EXPECT_EQ(light.kind, Camera::Orthographic);
        EXPECT_EQ(light.visibilityMask, 3);
        EXPECT_EQ(light.viewport.max(), Eigen::Vector2i(1024, 1024));
        for (int corner = 0; corner < 8; ++corner) {
            // An orthographic projection leaves w at 1, so the clip coordinates can be compared
            // with 1 without a division.
            const Eigen::Vector4f clip
                = light.projection * light.view * high.corner(Eigen::AlignedBox3f::CornerType(corner)).homogeneous();
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::abs(clip[axis]), 1.f) << "corner " << corner << " axis " << axis;
        }
    }
}

// Only full batches are drawn: five rays in twos give 1 + 2 = 3, then 3 + 4 + 8 = 15, and the ray
// of 16 is left over. Had it been drawn, green would read 31.
TEST_F(ShadowMaskTest, FiveRaysInBatchesOfTwoLeaveTheLastOneOut)
{
    setRays({ 1.f, 2.f, 4.f, 8.f, 16.f });
    mask->setParameters(2, 0.0025f, 0.0005f, 3.f, 0.f, 0.45f, -1);
    struct Row
    {
        bool accumulating;
        uint64_t processed;
        float green;
    };
    // After the second call the pass still reports accumulating. It is the third call, finding no
    // full batch left, that ends it, and the fourth shows that the state is stable.
    const Row rows[] = { { true, 2, 3.f }, { true, 4, 15.f }, { false, 4, 15.f }, { false, 4, 15.f } };
    int call = 0;
    for (const Row& row : rows) {
        run();
        ++call;
        EXPECT_EQ(mask->isAccumulating(), row.accumulating) << "call " << call;
        EXPECT_EQ(mask->processedRays(), row.processed) << "call " << call;
        EXPECT_FLOAT_EQ(green(), row.green) << "call " << call;
    }
    mask->setEnabled(false);
    EXPECT_FALSE(mask->isAccumulating());
}

// The default batch is one ray, so two runs give 1 + 2 = 3. After a restart the next run must give
// 1: a value of 7 would mean no restart, and 4 a restart without clearing.
TEST_F(ShadowMaskTest, AnInputChangeOrALostResultRestartsTheAccumulation)
{
    setRays({ 1.f, 2.f, 4.f });
    // Each change stays in force for the entries after it, for example the halved target. That
    // does no harm, because the loop builds a new accumulation before applying the next change.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        { "target size", [&] { setTargetSize(kSize / 2); } },
        { "view", [&] { camera.view = K7Renderer::cameraLookingAt(Eigen::Vector3f(3.f, 4.f, 4.f)).inverse(); } },
        { "bias", [&] { mask->setParameters(1, 0.004f, 0.0005f, 3.f, 0.f, 0.45f, -1); } },
        { "released", [&] { chain.releaseResources(*context); } },
        { "invalidated", [&] { mask->invalidate(); } },
    };
    for (const auto& change : changes) {
        mask->invalidate();
        run();
        run();
        ASSERT_FLOAT_EQ(green(), 3.f) << change.first;
        change.second();
        run();
        EXPECT_EQ(mask->processedRays(), 1u) << change.first;
        EXPECT_FLOAT_EQ(green(), 1.f) << change.first << ": cleared before the new first batch";
    }
    // A change of the far plane alone restarts nothing.
    camera.zFar = 40.f;
    // The last loop entry left one ray drawn, so this run adds the second: 1 + 2 = 3. A restart
    // would read 1 again.
    run();
    EXPECT_FLOAT_EQ(green(), 3.f);
}

// The steps build on each other: ray 1 is drawn, redrawn after the invalidate, then ray 2 and ray
// 4 are added, which ends at 7. Reordering them changes the expected sums and request counts.
TEST_F(ShadowMaskTest, PausedContinuousDisabledAndWithoutRays)
{
    setRays({ 1.f, 2.f, 4.f });
    run();
    EXPECT_EQ(meshes.shadowRequests, 2) << "the scene buffers and one light";
    mask->setPaused(true);
    run();
    EXPECT_FLOAT_EQ(green(), 1.f) << "paused: nothing added";
    EXPECT_TRUE(mask->isAccumulating()) << "the last value stays";
    mask->invalidate();
    run();
    EXPECT_FLOAT_EQ(green(), 1.f) << "a pending restart still draws its first batch";
    EXPECT_EQ(mask->processedRays(), 1u);
    mask->setPaused(false);

    meshes.shadowRequests = 0;
    run();
    EXPECT_EQ(meshes.shadowRequests, 1) << "a steady batch draws the light only";
    // Continuous mode redraws the scene buffers but keeps the sum: one request from the previous
    // run plus two from this one make 3, and green goes from 3 to 7.
    mask->setContinuous(true);
    run();
    EXPECT_EQ(meshes.shadowRequests, 3) << "continuous: the scene buffers every call";
    EXPECT_FLOAT_EQ(green(), 7.f);

    // The chain skips a disabled pass: its result stays.
    mask->setEnabled(false);
    // The request to restart is made while the pass is off, so nothing acts on it until the pass
    // is enabled again below.
    mask->invalidate();
    run();
    EXPECT_FLOAT_EQ(green(), 7.f);
    // Called without rays after invalidate, it withdraws the result.
    mask->setEnabled(true);
    rays.clear();
    run();
    EXPECT_EQ(result().id, 0u);
    EXPECT_FALSE(mask->isAccumulating()) << "no rays: the viewer stops asking for frames";
}

TEST_F(ShadowMaskTest, WithoutCastersTheRaysCountAsDrawnAndAddNothing)
{
    // Removes the only mesh from the world; TearDown may reset the empty pointer again.
    meshEntity.reset();
    setRays({ 1.f, 2.f });
    run();
    EXPECT_TRUE(mask->isAccumulating());
    run();
    run();
    EXPECT_FALSE(mask->isAccumulating()) << "the accumulation ends";
    EXPECT_EQ(mask->processedRays(), 2u);
    // Zero and not -1: a result texture exists and was cleared, although no ray added to it.
    EXPECT_FLOAT_EQ(green(), 0.f) << "no light box to fit: nothing drawn";
}

// Renders one ray, has a Python script cast the same scene through the same camera, and compares
// the two images pixel by pixel as lit or dark.
TEST_F(ShadowMaskTest, ABoxOnAPlaneShadowsWhatANumpyRayCastShadows)
{
    setRays({ 1.f });
    run();
    const std::vector<float> values = readResult();
    ASSERT_EQ(values.size(), size_t(kSize * kSize * 2));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Eigen::Matrix4f clipFromWorld = camera.projection * camera.view;
    QStringList entries;
    // Sixteen numbers, row by row, although Eigen stores columns first. Nine significant digits
    // are enough to carry a float through text unchanged.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            entries << QString::number(double(clipFromWorld(row, column)), 'g', 9);
    const QString oracle = QDir(dir.path()).filePath(QStringLiteral("oracle.pgm"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/shadow_reference.py"), QString::number(kSize),
            entries.join(QLatin1Char(',')), QString::number(double(kPlaneHalf)), QString::number(double(kBoxHalf)),
            QString::number(double(kBoxBottom)), QString::number(double(kBoxTop)), oracle });
    // A timeout or a non-zero exit code skips the test, so a machine without the Python setup does
    // not report a failure.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        GTEST_SKIP() << "no python3 with numpy: " << python.readAllStandardError().toStdString();
    QFile file(oracle);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pgm = file.readAll();
    // The header must match byte for byte, "P5", "96 96" and "255" each ended by a newline, since
    // the pixels are taken to start right after its 13 bytes.
    const QByteArray header
        = QByteArray("P5\n") + QByteArray::number(kSize) + ' ' + QByteArray::number(kSize) + "\n255\n";
    ASSERT_TRUE(pgm.startsWith(header));
    const char* expected = pgm.constData() + header.size();

    int different = 0;
    int lit = 0;
    int dark = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = size_t(y * kSize + x) * 2;
            // Red holds the unshadowed share of the summed intensity in green, so the ratio runs
            // from 0 for dark to 1 for lit, and 0.5 splits soft edges.
            const bool oursLit = values[i] / values[i + 1] > 0.5f;
            // The result has its bottom row first and a PGM image its top row first, so y = 0
            // reads row 95 of the reference.
            const bool oracleLit = uint8_t(expected[(kSize - 1 - y) * kSize + x]) != 0;
            different += oursLit != oracleLit;
            (oracleLit ? lit : dark) += 1;
        }
    // These floors make the comparison meaningful: the reference must have more than 2304 lit and
    // more than 921 dark pixels. A mask that is all lit or all dark would then exceed the 184
    // differing pixels allowed below.
    EXPECT_GT(lit, kSize * kSize / 4);
    EXPECT_GT(dark, kSize * kSize / 10);
    EXPECT_LE(different, kSize * kSize * 2 / 100) << different << " pixels differ";
    // Stores the count in the test report, so a drift towards the limit shows even while the test
    // passes.
    RecordProperty("differentPixels", different);
}

} // namespace
} // namespace K7Renderer
} // namespace Qvx
