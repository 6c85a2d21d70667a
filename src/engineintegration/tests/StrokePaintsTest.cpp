// A brush stroke from the pointer to the texture, as the viewer drives it: one 256 x 256 texture set with a
// paint layer on a one-quad scene, the integration over the paint engine's own front end, a paint tool with a
// red colour, a camera facing the quad, and the stroke delegate between them. The base colour is read through
// the render service's surface form; undo and redo go through the project's undo stack. The scene import moves
// the quad (centred on the origin, its largest half-extent 1), so the camera and the paths the strokes must
// paint are worked out from the quad as the scene holds it, the positions the viewer draws.

#include "RealEngineFixture.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/PaintToolDefaults.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "image/src/Surface.h"
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintedition/src/DuplicationController.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "paintedition/src/StrokeEditionDelegate.h"
#include "paintedition/src/StrokeModifier.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "renderservice/src/RenderService.h"

#include <Eigen/LU>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QSize>
#include <QUndoStack>
#include <assimp/scene.h>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace EngineIntegrationTest;
using Qvx::PaintData::Float2;
using Qvx::PaintData::Float3;
using Qvx::PaintData::Matrix4;
using Qvx::PaintEngine::Test::QuadScene;

namespace {

constexpr int kSize = 256;

// The quad as the loaded scene holds it: its box and the affine map from a point of its plane to its UV.
struct DrawnQuad
{
    Eigen::Vector3d lo = Eigen::Vector3d::Zero();
    Eigen::Vector3d hi = Eigen::Vector3d::Zero();
    Eigen::Matrix<double, 2, 3> toUv = Eigen::Matrix<double, 2, 3>::Zero(); // (x, y, 1) to (u, v)

    Eigen::Vector3d centre() const { return (lo + hi) / 2; }
    Eigen::Vector2d uvAt(double x, double y) const { return toUv * Eigen::Vector3d(x, y, 1); }
    // UV units per object unit along x.
    double uvPerUnit() const { return toUv.col(0).norm(); }
};

// False unless the scene's first mesh is one flat quad at constant z whose UV is affine in its position.
bool readDrawnQuad(ResourceScene& scene, DrawnQuad& quad)
{
    const ResourceLockGuard guard(ResourceLockGuard::Read, &scene);
    const aiScene* s = scene.scene();
    if (!s || s->mNumMeshes != 1 || s->mMeshes[0]->mNumVertices != 4 || !s->mMeshes[0]->mTextureCoords[0])
        return false;
    const aiMesh& mesh = *s->mMeshes[0];
    Eigen::Matrix3d positions;
    Eigen::Matrix<double, 2, 3> uvs;
    quad.lo = Eigen::Vector3d::Constant(1e9);
    quad.hi = -quad.lo;
    for (unsigned i = 0; i < 4; ++i) {
        const Eigen::Vector3d p(mesh.mVertices[i].x, mesh.mVertices[i].y, mesh.mVertices[i].z);
        quad.lo = quad.lo.cwiseMin(p);
        quad.hi = quad.hi.cwiseMax(p);
        if (i < 3) {
            positions.col(i) = Eigen::Vector3d(p.x(), p.y(), 1);
            uvs.col(i) = Eigen::Vector2d(mesh.mTextureCoords[0][i].x, mesh.mTextureCoords[0][i].y);
        }
    }
    quad.toUv = uvs * positions.inverse();
    const aiVector3D& last = mesh.mVertices[3];
    const Eigen::Vector2d lastUv(mesh.mTextureCoords[0][3].x, mesh.mTextureCoords[0][3].y);
    return quad.hi.z() - quad.lo.z() < 1e-6 && (quad.uvAt(last.x, last.y) - lastUv).norm() < 1e-6;
}

// Seen from one unit above the quad's centre, orthographic, the quad filling the view.
Matrix4 viewMatrix(const DrawnQuad& quad)
{
    const Eigen::Vector3d c = quad.centre();
    Matrix4 v = Matrix4::Identity();
    v(0, 3) = -float(c.x());
    v(1, 3) = -float(c.y());
    v(2, 3) = -float(c.z()) - 1.f;
    return v;
}
Matrix4 projectionMatrix(const DrawnQuad& quad)
{
    const float n = 0.1f;
    const float f = 10.f;
    Matrix4 p = Matrix4::Identity();
    p(0, 0) = 2.f / float(quad.hi.x() - quad.lo.x());
    p(1, 1) = 2.f / float(quad.hi.y() - quad.lo.y());
    p(2, 2) = -2.f / (f - n);
    p(2, 3) = -(f + n) / (f - n);
    return p;
}

// The point of the quad's plane under a window point (y down): its normalised device coordinates taken back
// through the camera, then straight down the view to the plane.
Eigen::Vector2d planePointUnder(const DrawnQuad& quad, QPointF window)
{
    const Eigen::Matrix4d pv = (projectionMatrix(quad) * viewMatrix(quad)).cast<double>();
    const Eigen::Vector4d ndc(2 * window.x() / kSize - 1, 1 - 2 * window.y() / kSize, 0, 1);
    const Eigen::Vector4d world = pv.inverse() * ndc;
    return Eigen::Vector2d(world.x() / world.w(), world.y() / world.w());
}

struct Rgba8
{
    int r, g, b, a;
};

bool isRed(const Rgba8& c)
{
    return c.a > 0 && c.g <= 5 && c.b <= 5 && c.r >= 250;
}

// The base colour read back, top row first: surface row y holds v = 1 - (y + 0.5) / 256.
class Texels
{
public:
    Texels()
        : pixels(size_t(kSize) * kSize * 4)
    {
    }
    explicit Texels(const Surfaces::Surface& s)
        : pixels(size_t(kSize) * kSize * 4)
    {
        for (int y = 0; y < kSize; ++y)
            std::memcpy(pixels.data() + size_t(y) * kSize * 4, s.row(y), size_t(kSize) * 4);
    }
    Rgba8 at(size_t texel) const
    {
        const uint8_t* p = pixels.data() + texel * 4;
        return { p[0], p[1], p[2], p[3] };
    }
    static size_t texelAt(const Eigen::Vector2d& uv)
    {
        const int x = std::clamp(int(std::floor(uv.x() * kSize)), 0, kSize - 1);
        const int y = std::clamp(int(std::floor((1 - uv.y()) * kSize)), 0, kSize - 1);
        return size_t(y) * kSize + size_t(x);
    }
    static Eigen::Vector2d uvOf(size_t texel)
    {
        return Eigen::Vector2d((double(texel % kSize) + 0.5) / kSize, 1 - (double(texel / kSize) + 0.5) / kSize);
    }
    std::vector<uint8_t> pixels;
};

using Polyline = std::vector<Eigen::Vector2d>;

double distanceToPolyline(const Eigen::Vector2d& p, const Polyline& line)
{
    double best = (p - line.front()).norm();
    for (size_t i = 1; i < line.size(); ++i) {
        const Eigen::Vector2d d = line[i] - line[i - 1];
        const double t = std::clamp((p - line[i - 1]).dot(d) / d.squaredNorm(), 0.0, 1.0);
        best = std::min(best, (p - (line[i - 1] + t * d)).norm());
    }
    return best;
}

// How a painted base colour sits on the UV paths it should follow.
struct PathReport
{
    int changed = 0;
    int offColour = 0; // changed texels that are not the brush's red
    int stray = 0; // changed texels farther than `reach` from every path
    int unpainted = 0; // samples along the paths whose texel is not red
};

PathReport onPaths(const Texels& before, const Texels& after, const std::vector<Polyline>& paths, double reach)
{
    PathReport r;
    for (size_t i = 0; i < size_t(kSize) * kSize; ++i) {
        if (std::memcmp(&before.pixels[i * 4], &after.pixels[i * 4], 4) == 0)
            continue;
        ++r.changed;
        r.offColour += !isRed(after.at(i));
        bool near = false;
        for (const Polyline& path : paths)
            near = near || distanceToPolyline(Texels::uvOf(i), path) <= reach;
        r.stray += !near;
    }
    for (const Polyline& path : paths)
        for (size_t k = 1; k < path.size(); ++k)
            for (int s = 0; s < 16; ++s)
                r.unpainted += !isRed(after.at(Texels::texelAt(path[k - 1] + (path[k] - path[k - 1]) * (s / 16.0))));
    return r;
}

// The quad's file in other units and places: the import brings each to the same drawn quad, so a stroke through
// the viewer's camera paints whatever size the mesh had in its file.
struct QuadUnits
{
    const char* name;
    double scale;
    Eigen::Vector3d offset;
    Eigen::Vector2d uvTile = Eigen::Vector2d::Zero(); // whole UV steps the texture repeats over
};

std::string quadObj(const QuadUnits& units)
{
    std::string text;
    const double corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (const auto& c : corners) {
        const Eigen::Vector3d p = Eigen::Vector3d(c[0], c[1], 0) * units.scale + units.offset;
        text += "v " + std::to_string(p.x()) + ' ' + std::to_string(p.y()) + ' ' + std::to_string(p.z()) + '\n';
    }
    for (const auto& c : corners)
        text += "vt " + std::to_string(c[0] + units.uvTile.x()) + ' ' + std::to_string(c[1] + units.uvTile.y()) + '\n';
    return text + "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";
}

class StrokePaintsTest : public RealEngineFixture
{
protected:
    void SetUp() override
    {
        RealEngineFixture::SetUp();
        registerViewerSettingsClasses();
        ASSERT_TRUE(quad.load(objText.empty() ? Qvx::PaintEngine::Test::kQuadObj : objText.c_str()));
        ASSERT_TRUE(readDrawnQuad(*quad.scene.get(), drawn));
        // The file's quad spans 0..1; drawn elsewhere, it shows whether the ray hits, the stamps and the drawn
        // positions share one space.
        ASSERT_GT((drawn.centre() - Eigen::Vector3d(0.5, 0.5, 0)).norm(), 0.1);
    }
    // The fixture's texture set gives way to a default one for the quad's material, whose main stack holds one
    // paint layer with the action group it starts with. The integration's edition target is that group, as the
    // viewer hands it over.
    void start()
    {
        document.removeAt("materials", 0);
        material = createMaterial(context, quad.materialUid, "quad", QSize(8, 8));
        ASSERT_TRUE(material.isValid());
        document.appendObject("materials", material);
        Object layers = material.getObjectAt("stacks", 0).getObject("stack");
        layerStackUid = layers.uid();
        ASSERT_EQ(layers.arraySize("items"), 1u);
        layerActions = layers.getObjectAt("items", 0).getObject("actions");
        group = layerActions.getObjectAt("items", 0);

        SceneResources resources;
        resources.meshScene = quad.scene.get();
        resources.collisionMesh = quad.collision.get();
        integration = std::make_unique<EngineIntegration>(
            1, &thread, resources, &context, "TEST", EngineIntegration::TiledOutputs, realServices());
        ASSERT_NE(real, nullptr);
        service = new RenderServiceDelegate;
        RenderService::instance().setDelegate(service);
        service->setEngineIntegration(integration.get());
        integration->setEditionTarget(group, nullptr);

        tool = redPaintTool();
        delegate = std::make_shared<StrokeEditionDelegate>(tool, &context, &undo, &modifier);
        integration->setEditionDelegate(delegate);

        // The brush is sized in object units; a texel farther than its width from the path stays as it was.
        const Object brush = tool.getObject("brush");
        ASSERT_EQ(
            brush.getPrimitive("brushSizeSpace").enumValue().value, int32_t(Qvx::PaintData::DataBrushSizeSpace_Object));
        reach = double(brush.getPrimitive("brushSize").floatValue()) * drawn.uvPerUnit() + 1.0 / kSize;
    }
    void TearDown() override
    {
        if (service)
            RenderService::instance().setDelegate(nullptr);
        integration.reset(); // before the scene it paints on
        quad.reset();
        RealEngineFixture::TearDown();
    }

    std::vector<QPointF> windowPoints() const
    {
        std::vector<QPointF> points;
        for (int i = 0; i <= 20; ++i)
            points.push_back(from + (to - from) * (i / 20.0));
        return points;
    }
    // The UV path under the window points, and its image under the mirror over x = `mirrorX`.
    Polyline uvPath() const
    {
        Polyline out;
        for (const QPointF& w : windowPoints()) {
            const Eigen::Vector2d p = planePointUnder(drawn, w);
            out.push_back(drawn.uvAt(p.x(), p.y()) - uvTile);
        }
        return out;
    }
    Polyline mirroredUvPath(double mirrorX) const
    {
        Polyline out;
        for (const QPointF& w : windowPoints()) {
            const Eigen::Vector2d p = planePointUnder(drawn, w);
            out.push_back(drawn.uvAt(2 * mirrorX - p.x(), p.y()));
        }
        return out;
    }

    // One press, twenty moves and the release along the window points: through the integration into its
    // edition target (the viewer's path), or with the delegate driven straight into `stack`.
    void stroke(const Object& stack = Object())
    {
        const std::vector<QPointF> points = windowPoints();
        const auto camera
            = std::make_shared<Stroke3DCamera>(QSize(kSize, kSize), projectionMatrix(drawn), viewMatrix(drawn));
        if (!stack.isValid()) {
            EXPECT_TRUE(integration->beginEdition(points[0], 1.f, Object(), camera));
            for (size_t i = 1; i < points.size(); ++i) {
                QThread::msleep(3); // the points' times come from the wall clock, in milliseconds
                integration->continueEdition(points[i], 1.f);
            }
            integration->endEdition(points.back());
        } else {
            EXPECT_TRUE(delegate->beginEdition(points[0], 1.f, stack, Object(), camera));
            for (size_t i = 1; i < points.size(); ++i) {
                QThread::msleep(3);
                delegate->continueEdition(points[i], 1.f);
                integration->processChanges();
            }
            delegate->endEdition(points.back());
            integration->processChanges();
        }
        EXPECT_TRUE(frameEnds());
    }

    Texels baseColour()
    {
        integration->processChanges();
        EXPECT_TRUE(frameEnds());
        RenderDesc desc;
        desc.uid = layerStackUid;
        desc.resolutionLog2 = { { 8, 8 } };
        desc.channel = Qvx::PaintData::DataChannelType_BaseColor;
        desc.renderOptions.kind = PaintEngine::PostProcessSettings::Flattened;
        RenderSurfaceList got;
        bool done = false;
        EXPECT_TRUE(RenderService::instance().render(
            { desc }, SurfaceRenderCallback([&](const RenderDescList&, const RenderSurfaceList& s) {
                got = s;
                done = true;
            })));
        EXPECT_TRUE(spinUntil([&] { return done; }));
        if (got.size() != 1 || !got[0] || got[0]->width() != kSize || got[0]->height() != kSize
            || got[0]->format() != Image::RGBA8) {
            ADD_FAILURE() << "no 256 x 256 RGBA8 surface";
            return Texels();
        }
        return Texels(*got[0]);
    }

    // The texels painted, all red, along `paths` and nowhere else.
    void expectOnPaths(const Texels& before, const Texels& after, const std::vector<Polyline>& paths)
    {
        const PathReport r = onPaths(before, after, paths, reach);
        EXPECT_GT(r.changed, 500);
        EXPECT_EQ(r.offColour, 0);
        EXPECT_EQ(r.stray, 0) << "of " << r.changed << " changed texels";
        EXPECT_EQ(r.unpainted, 0);
    }

    static int differing(const Texels& a, const Texels& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            n += std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 1;
        return n;
    }

    std::string objText; // empty: the fixture's unit quad
    Eigen::Vector2d uvTile = Eigen::Vector2d::Zero(); // the quad's UV steps, whole units the texture repeats over
    QuadScene quad;
    DrawnQuad drawn;
    double reach = 0; // the brush width in UV, and a texel
    // A stroke from lower left to upper right, off the quad's middle.
    const QPointF from { 40, 170 };
    const QPointF to { 110, 90 };
    RenderServiceDelegate* service = nullptr; // owned by the render service
    uint64_t layerStackUid = 0;
    Object layerActions, group, tool;
    QUndoStack undo;
    StrokeModifier modifier;
    std::shared_ptr<StrokeEditionDelegate> delegate;
};

// The viewer's path, through the integration into the layer's action group: one "Add stroke" whose action holds
// one stroke of 21 points with growing times, painted along the UV path under the pointer; the same stroke
// straight into the layer's own action stack paints the same texels.
TEST_F(StrokePaintsTest, AStrokeIntoTheLayersGroupIsOneAddStrokeOf21TimedPointsPaintedUnderThePointer)
{
    start();
    const Texels before = baseColour();
    delegate->setDuplication(0, Matrix4::Identity());
    stroke();
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), QStringLiteral("Add stroke"));
    const Object subStack = group.getObject("subStack");
    ASSERT_EQ(subStack.arraySize("items"), 1u);
    const Object action = subStack.getObjectAt("items", -1);
    ASSERT_EQ(action.arraySize("strokes"), 1u);
    const Object recorded = action.getObjectAt("strokes", 0);
    ASSERT_EQ(recorded.arraySize("points"), 21u);
    for (size_t i = 1; i < 21; ++i)
        EXPECT_GT(recorded.getStructAt("points", i).getPrimitive("time").floatValue(),
            recorded.getStructAt("points", i - 1).getPrimitive("time").floatValue())
            << "point " << i;
    EXPECT_FALSE(integration->isEngineBusy());
    const Texels viaGroup = baseColour();
    expectOnPaths(before, viaGroup, { uvPath() });

    undo.undo();
    EXPECT_EQ(subStack.arraySize("items"), 0u);
    EXPECT_EQ(differing(before, baseColour()), 0) << "undo restores every texel";
    stroke(layerActions);
    ASSERT_EQ(layerActions.arraySize("items"), 2u);
    EXPECT_EQ(differing(viaGroup, baseColour()), 0) << "the layer's own stack paints the same texels";
}

// Straight into the layer's own action stack: undo restores every texel and redo paints the same ones again;
// the same stroke under a mirror over X through the quad's middle paints the mirrored path as well.
TEST_F(StrokePaintsTest, AStrokePaintsUndoRestoresRedoRepaintsAndAMirrorPaintsTheMirroredPath)
{
    start();
    layerActions.clearArray("items");
    const Texels before = baseColour();
    delegate->setDuplication(0, Matrix4::Identity());
    stroke(layerActions);
    ASSERT_EQ(undo.count(), 1);
    ASSERT_EQ(layerActions.arraySize("items"), 1u);
    ASSERT_EQ(layerActions.getObjectAt("items", 0).getObjectAt("strokes", 0).arraySize("points"), 21u);
    const Texels painted = baseColour();
    expectOnPaths(before, painted, { uvPath() });

    undo.undo();
    EXPECT_EQ(layerActions.arraySize("items"), 0u);
    EXPECT_EQ(differing(before, baseColour()), 0) << "undo restores every texel";
    undo.redo();
    EXPECT_EQ(differing(painted, baseColour()), 0) << "redo paints the same texels";

    undo.undo();
    const double middle = drawn.centre().x();
    Object settings = context.createObject("SettingsSymmetry");
    settings.setPrimitive("type", Primitive(uint32_t(DuplicationController::Mirror)));
    settings.setPrimitive("mirrorAxis", Primitive(uint32_t(0)));
    settings.setPrimitive("mirrorOffsets", Primitive(Float3(float(middle), 0.f, 0.f)));
    const DuplicationController mirror(settings);
    ASSERT_EQ(mirror.duplicateCount(), 1u);
    delegate->setDuplication(mirror.duplicateCount(), mirror.duplicateMatrix());
    stroke(layerActions);
    EXPECT_EQ(
        layerActions.getObjectAt("items", 0).getObjectAt("strokes", 0).getPrimitive("duplicateCount").uint32Value(),
        1u);
    const Texels both = baseColour();
    expectOnPaths(before, both, { uvPath(), mirroredUvPath(middle) });
    // Each copy alone: what lies near the mirrored path was not painted by the first stroke.
    const PathReport mirroredOnly = onPaths(painted, both, { mirroredUvPath(middle) }, reach);
    EXPECT_EQ(mirroredOnly.stray, 0);
    EXPECT_GT(mirroredOnly.changed, 500);
}

// The engine thread parked behind a call of its own until opened: a frame asked for meanwhile stays running, as a
// slow one does.
class EngineThreadGate
{
public:
    explicit EngineThreadGate(QThread* engineThread)
    {
        context_.moveToThread(engineThread);
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                std::unique_lock<std::mutex> lock(mutex_);
                parked_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return open_; });
                parked_ = false;
                changed_.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return parked_; });
    }
    ~EngineThreadGate() { open(); }
    void open()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !parked_; });
    }

private:
    QObject context_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool parked_ = false;
    bool open_ = false;
};

// Each engine update as the integration hands it over: the window positions of the edited stroke's points then.
class UpdateRecorder
{
public:
    UpdateRecorder(EngineIntegration& integration, const Object& group)
        : group_(group)
    {
        connection_ = QObject::connect(&integration, &EngineIntegration::newChangesAvailable, [this] {
            std::vector<Float2> points;
            const Object subStack = group_.getObject("subStack");
            if (subStack.arraySize("items") > 0) {
                const Object action = subStack.getObjectAt("items", -1);
                if (action.arraySize("strokes") > 0) {
                    const Object stroke = action.getObjectAt("strokes", -1);
                    for (size_t i = 0; i < stroke.arraySize("points"); ++i)
                        points.push_back(stroke.getStructAt("points", i).getPrimitive("position").float2Value());
                }
            }
            updates.push_back(points);
        });
    }
    ~UpdateRecorder() { QObject::disconnect(connection_); }

    std::vector<std::vector<Float2>> updates;

private:
    Object group_;
    QMetaObject::Connection connection_;
};

// The points' times come from a clock in milliseconds: each move waits for the next one, as a hand's would.
void waitForTheNextMillisecond()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1) { }
}

bool samePoints(const std::vector<Float2>& a, const std::vector<Float2>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x() != b[i].x() || a[i].y() != b[i].y())
            return false;
    return true;
}

// Moves that arrive while an engine frame runs go into the next update together: with the frame held open, the
// twenty moves of a stroke make no update, and once it ends exactly one update carries all their points in the
// order they came; what it paints equals the same moves appended one by one, each with its own frame, and the
// same moves gathered by the caller's hold of the frames.
TEST_F(StrokePaintsTest, MovesThatArriveDuringAFrameGoIntoOneUpdateThatPaintsAsTheMovesOneByOne)
{
    start();
    const Texels before = baseColour();
    delegate->setDuplication(0, Matrix4::Identity());
    const std::vector<QPointF> points = windowPoints();
    const auto camera
        = std::make_shared<Stroke3DCamera>(QSize(kSize, kSize), projectionMatrix(drawn), viewMatrix(drawn));
    const auto moves = [&](const std::function<void()>& afterEach) {
        for (size_t i = 1; i < points.size(); ++i) {
            waitForTheNextMillisecond();
            integration->continueEdition(points[i], 1.f);
            afterEach();
        }
    };

    // Held open by the engine thread.
    std::vector<Float2> gathered;
    {
        UpdateRecorder recorder(*integration, group);
        EngineThreadGate gate(&thread);
        ASSERT_TRUE(integration->beginEdition(points[0], 1.f, Object(), camera));
        ASSERT_TRUE(integration->isEngineBusy());
        ASSERT_EQ(recorder.updates.size(), 1u);
        EXPECT_EQ(recorder.updates[0].size(), 1u) << "the press's point";
        moves([] {});
        EXPECT_EQ(recorder.updates.size(), 1u) << "no update while the frame runs";
        EXPECT_TRUE(integration->isEngineBusy());
        gate.open();
        ASSERT_TRUE(spinUntil([&] { return recorder.updates.size() >= 2; }));
        ASSERT_TRUE(frameEnds());
        ASSERT_EQ(recorder.updates.size(), 2u) << "one update for the twenty moves";
        gathered = recorder.updates[1];
        EXPECT_EQ(gathered.size(), points.size()) << "the press's point and every move's";
    }
    integration->endEdition(points.back());
    ASSERT_TRUE(frameEnds());
    const Texels coalesced = baseColour();
    expectOnPaths(before, coalesced, { uvPath() });
    undo.undo();
    ASSERT_EQ(differing(before, baseColour()), 0);

    // One by one: each move's update and frame end before the next move.
    {
        UpdateRecorder recorder(*integration, group);
        ASSERT_TRUE(integration->beginEdition(points[0], 1.f, Object(), camera));
        ASSERT_TRUE(frameEnds());
        moves([&] { ASSERT_TRUE(frameEnds()); });
        ASSERT_EQ(recorder.updates.size(), points.size()) << "an update per move";
        EXPECT_TRUE(samePoints(recorder.updates.back(), gathered)) << "the same points in the same order";
        integration->endEdition(points.back());
        ASSERT_TRUE(frameEnds());
    }
    EXPECT_EQ(differing(coalesced, baseColour()), 0) << "one update paints what the moves one by one paint";
    undo.undo();
    ASSERT_EQ(differing(before, baseColour()), 0);

    // Gathered by the caller's hold: no frame until the release, then one update with every point.
    {
        UpdateRecorder recorder(*integration, group);
        integration->holdFrames();
        ASSERT_TRUE(integration->beginEdition(points[0], 1.f, Object(), camera));
        moves([] {});
        EXPECT_FALSE(integration->isEngineBusy());
        EXPECT_TRUE(recorder.updates.empty());
        integration->releaseFrames();
        ASSERT_TRUE(frameEnds());
        ASSERT_EQ(recorder.updates.size(), 1u);
        EXPECT_TRUE(samePoints(recorder.updates[0], gathered));
        integration->endEdition(points.back());
        ASSERT_TRUE(frameEnds());
    }
    EXPECT_EQ(differing(coalesced, baseColour()), 0) << "the held update paints the same";
}

class StrokePaintsInUnitsTest : public StrokePaintsTest, public ::testing::WithParamInterface<QuadUnits>
{
protected:
    void SetUp() override
    {
        objText = quadObj(GetParam());
        uvTile = GetParam().uvTile;
        StrokePaintsTest::SetUp();
    }
};

// Meshes of radius 0.25, 0.5, 2 and 50, off the origin or not, paint under the pointer as the unit quad does.
TEST_P(StrokePaintsInUnitsTest, AStrokeThroughTheViewersCameraPaintsUnderThePointer)
{
    start();
    layerActions.clearArray("items");
    const Texels before = baseColour();
    delegate->setDuplication(0, Matrix4::Identity());
    stroke(layerActions);
    ASSERT_EQ(layerActions.arraySize("items"), 1u);
    expectOnPaths(before, baseColour(), { uvPath() });
}

INSTANTIATE_TEST_SUITE_P(Units, StrokePaintsInUnitsTest,
    ::testing::Values(QuadUnits { "half", 0.5, Eigen::Vector3d::Zero() },
        QuadUnits { "halfCentred", 0.5, Eigen::Vector3d(-0.25, -0.25, 0) },
        QuadUnits { "quarterFar", 0.25, Eigen::Vector3d(3, -2, 1) },
        QuadUnits { "double", 2, Eigen::Vector3d(-1, -1, 0) },
        QuadUnits { "hundred", 100, Eigen::Vector3d(10, 20, -5) },
        QuadUnits { "uvTwoAcross", 1, Eigen::Vector3d::Zero(), Eigen::Vector2d(2, 0) },
        QuadUnits { "uvOneDown", 1, Eigen::Vector3d::Zero(), Eigen::Vector2d(0, -1) }),
    [](const ::testing::TestParamInfo<QuadUnits>& info) { return std::string(info.param.name); });

} // namespace
