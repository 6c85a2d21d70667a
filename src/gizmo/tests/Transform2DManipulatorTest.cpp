// The 2D transform gizmo in a world shaped as the 2D viewer shapes it: an orthographic scene camera (mask 9)
// over [-0.5, 1.5]² of the UV plane in 200 pixels (0.01 a pixel) announced by ViewerAboutToDrawEvent of kind 1,
// mouse events routed by the interactive viewport system. The handles' layout, the gestures a user makes
// (one table), the setters, the cursors and one frame of the 2D viewer's cameras.

#include "gizmo/src/Transform2DManipulator.h"

#include "ManipulatorTestSupport.h"
#include "gizmo/src/RenderableRectangle.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CollisionShape2D.h"
#include "renderer/src/CollisionShapeRectangle.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/InteractiveViewportSystem.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform2D.h"
#include "shaders/src/TextureCache.h"

#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Drives a complete gizmo through the entry points a viewer uses: a published about-to-draw event
// makes it follow a camera, and pointer input reaches it through the picking of the viewport
// system. The fixture owns the world, the scene camera, the input system and the pointer, while
// each test creates its own gizmo and finds the handle entities by a registry query. The event has
// to come before any pointer input, because until then the handles stand at identity and take no
// press. Results are read from the entities' matrices, the gizmo's transform record, its signals
// and cursors, and a rendered frame.
constexpr float kPi = 3.1415927f;
constexpr int kView = 200;

// A snapshot of one handle. Depth and half extents together tell the kinds apart: 0.1 is the
// rotate area, 0.2 the body, and 0.3 either the centre (extents 1) or a scale square (extents
// 1.5). The matrix is left out because it changes with each layout; read it with local().
struct HandleEntity
{
    ecs::Entity entity;
    float depth;
    // Zero if the collision shape is not a rectangle.
    Eigen::Vector2f halfExtents;
    // True if the entity carries a Renderable, whether or not it is currently enabled.
    bool drawn;
};

class Manipulator2DFixture : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        // Makes Qt look up paths of the form "style:name" in the root of the compiled-in
        // resources.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        placeCamera(sceneCamera, kView);
        redraws = ecs::EventConnection::connect<RedrawEvent, &Manipulator2DFixture::onRedraw>(world.dispatcher, this);
    }
    void TearDown() override
    {
        // Disconnects while redrawKinds still exists. That vector is declared after the
        // connection, so it would otherwise be destroyed first, with the handler still connected
        // to it.
        redraws.reset();
        // The texture cache outlives a test, while its textures belong to this test's GL context.
        OGLHelpers::releaseTextureCache();
    }

    // Orthographic over 2 x 2 world units about (0.5, 0.5), in `pixels` square pixels.
    void placeCamera(ecs::ScopedEntity& camera, int pixels)
    {
        // Comes first, since the lines below fetch the camera's components from the registry and
        // need them to exist. Scene2D supplies bit 8 of the mask, which the handles carry.
        K7Renderer::setupCamera2D(camera, ecs::Viewer2D | ecs::Scene2D);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera.entity());
        // The width is 2 world units whatever the pixel count, so a pixel measures 2 / pixels:
        // 0.01 for 200 and 0.002 for 1000.
        component.setProjection(K7Renderer::makeOrthographic(-1.f, 1.f, -1.f, 1.f, -10.f, 10.f));
        component.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(pixels, pixels));
        // The last column of the 3 x 3 matrix is the translation; it moves the view's range from
        // [-1, 1] to [-0.5, 1.5].
        world.registry.get<ecs::Transform2D>(camera.entity()).local(0, 2) = 0.5f;
        world.registry.get<ecs::Transform2D>(camera.entity()).local(1, 2) = 0.5f;
    }
    void onRedraw(const RedrawEvent& event) { redrawKinds.push_back(event.viewerKind); }
    // The default kind is the one the tests construct their gizmo with. The handlers have run when
    // this returns, so tests check the layout straight after it.
    void aboutToDraw(const ecs::ScopedEntity& camera, int kind = 1)
    {
        ViewerAboutToDrawEvent event;
        event.viewerKind = kind;
        event.camera = camera.ref();
        world.dispatcher.publish(event);
    }
    // Projects with sceneCamera, so the result is meaningless while the gizmo follows another
    // camera. The pixel's y counts down from the top of the view.
    QPoint pixelOf(const Eigen::Vector2f& point)
    {
        const ecs::ProjectedPoint p = ecs::project(Eigen::Vector4f(point.x(), point.y(), 0.f, 1.f), sceneCamera.ref());
        return QPoint(p.x, p.y);
    }
    void hover(const QPoint& at) { pointer.hover(at); }
    // Returns whether a handle took the press.
    bool press(const QPoint& at) { return pointer.press(at); }
    void drag(const QPoint& at, Qt::KeyboardModifiers modifiers) { pointer.drag(at, modifiers); }
    void release(const QPoint& at) { pointer.release(at); }
    // The gizmo's entities: those that route input somewhere.
    std::vector<HandleEntity> handles()
    {
        std::vector<HandleEntity> found;
        world.registry.view<ecs::Handle<InteractiveObject>, ecs::Transform2D, ecs::Handle<CollisionShape2D>>().each(
            [&](ecs::Entity entity, auto&, ecs::Transform2D& t, ecs::Handle<CollisionShape2D>& shape) {
                // A shape of another type gives null here and is recorded with zero extents.
                const auto* rectangle = dynamic_cast<const CollisionShapeRectangle*>(shape.get());
                found.push_back({ entity, t.z, rectangle ? rectangle->halfExtents() : Eigen::Vector2f::Zero(),
                    world.registry.try_get<ecs::Handle<K7Renderer::Renderable>>(entity) != nullptr });
            });
        return found;
    }
    // Reads the live component, so entities collected once by handles() can be checked again after
    // a later event or setter.
    const Eigen::Matrix3f& local(ecs::Entity entity) { return world.registry.get<ecs::Transform2D>(entity).local; }
    InteractiveObject* objectOf(ecs::Entity entity)
    {
        return world.registry.get<ecs::Handle<InteractiveObject>>(entity).get();
    }

    // Declared before the camera, the input system and the connection, which use it, and so
    // destroyed after them.
    ecs::World world;
    ecs::ScopedEntity sceneCamera { world };
    InteractiveViewportSystem system { world };
    GizmoTest::Pointer pointer { system, 1 };
    ecs::EventConnection redraws;
    std::vector<int> redrawKinds;
};

// Handle matrices act on the square [-1, 1]², so mapping (-1, -1) and (1, 1) gives the opposite
// corners of a handle in the world.
Eigen::Vector2f mapped(const Eigen::Matrix3f& m, float x, float y)
{
    return Transform2DMatrices::map(m, Eigen::Vector2f(x, y));
}

TEST_F(Manipulator2DFixture, TheHandlesFollowOnlyA2DCameraAndKeepTheirSizeInPixels)
{
    Transform2DManipulator gizmo(1, world);
    std::vector<HandleEntity> entities = handles();
    // One body, one centre, one rotate area and eight scale squares, at the four corners and the
    // four edge middles.
    ASSERT_EQ(entities.size(), 11u);
    int drawn = 0;
    for (const HandleEntity& h : entities) {
        EXPECT_TRUE(local(h.entity).isIdentity()) << "identity until a camera is followed";
        EXPECT_EQ(world.registry.get<ecs::Mask>(h.entity).bits, 8u);
        drawn += h.drawn ? 1 : 0;
    }
    EXPECT_EQ(drawn, 10) << "the rotate area is never drawn";
    EXPECT_FALSE(press(pixelOf({ 0.3f, 0.7f }))) << "no camera followed yet: the press is not taken";

    // A 3D viewer's event, and one of a camera without bit 8, change nothing.
    aboutToDraw(sceneCamera, 2);
    ecs::ScopedEntity overlay { world };
    // This camera is announced with the right viewer kind, so it is the missing mask bit that has
    // to make the gizmo ignore it.
    K7Renderer::setupCamera2D(overlay, ecs::Viewer2D | ecs::Overlay2D);
    aboutToDraw(overlay);
    for (const HandleEntity& h : entities)
        EXPECT_TRUE(local(h.entity).isIdentity());
    // An ignored event must not ask for a redraw either.
    EXPECT_TRUE(redrawKinds.empty());

    aboutToDraw(sceneCamera);
    EXPECT_FALSE(redrawKinds.empty());
    EXPECT_EQ(redrawKinds.back(), 1);
    for (const HandleEntity& h : entities) {
        const Eigen::Matrix3f& m = local(h.entity);
        // Comparing floats with == works here because the depth is a stored constant and not a
        // computed value.
        if (h.depth == 0.2f) { // the body covers the square
            EXPECT_TRUE(mapped(m, -1, -1).isApprox(Eigen::Vector2f(0, 0)));
            EXPECT_TRUE(mapped(m, 1, 1).isApprox(Eigen::Vector2f(1, 1)));
        } else if (h.depth == 0.3f && h.halfExtents.x() == 1.f) { // the centre: 10 pixels on the pivot
            // 10 pixels of 0.01 are 0.1 world units, and the handle's own square is 2 wide, hence
            // the factor 0.05.
            EXPECT_NEAR(m(0, 0), 0.05f, 1e-6f);
            EXPECT_NEAR(m(1, 1), 0.05f, 1e-6f);
            EXPECT_TRUE(mapped(m, 0, 0).isApprox(Eigen::Vector2f(0.5f, 0.5f)));
        } else if (h.depth == 0.3f) { // a scale square: 20 pixels, picked over 30
            // The drawn square is 20 pixels or 0.2 units, so the factor is 0.1. Extents of 1.5
            // widen the picked area to 2 x 1.5 x 0.1 = 0.3 units, which is 30 pixels.
            EXPECT_EQ(h.halfExtents, Eigen::Vector2f(1.5f, 1.5f));
            EXPECT_NEAR(m(0, 0), 0.1f, 1e-6f);
            EXPECT_EQ(m(0, 1), 0.f);
        } else { // the rotate area: the whole view
            // The lowest depth of all, and the area lies under the whole view. The higher depth
            // wins a press: (0.3, 0.7) is inside both this area and the body, and dragging from
            // there translates.
            EXPECT_EQ(h.depth, 0.1f);
            EXPECT_TRUE(mapped(m, -1, -1).isApprox(Eigen::Vector2f(-0.5f, -0.5f)));
            EXPECT_TRUE(mapped(m, 1, 1).isApprox(Eigen::Vector2f(1.5f, 1.5f)));
        }
    }
    // A 1000-pixel view of width 2: the centre square's factor is 0.01, still 10 pixels.
    ecs::ScopedEntity wide { world };
    placeCamera(wide, 1000);
    aboutToDraw(wide);
    for (const HandleEntity& h : entities) {
        if (h.depth == 0.3f && h.halfExtents.x() == 1.f) {
            EXPECT_NEAR(local(h.entity)(0, 0), 0.01f, 1e-7f);
        }
    }
    // Turning the square moves the small squares but does not turn them.
    aboutToDraw(sceneCamera);
    Transform2DParameters turned;
    turned.rotation = 0.5f;
    // The handles are laid out again by the setter itself, with no new event before the checks.
    gizmo.setTransform(turned);
    for (const HandleEntity& h : entities) {
        if (h.depth == 0.3f) {
            // A rotation would put a sine term in this off-diagonal element, so zero means the
            // square is still upright.
            EXPECT_EQ(local(h.entity)(0, 1), 0.f);
        }
    }
}

// One row of the table: set the start record, press at a world point, drag through the moves,
// release at the last one, then check the record and the number of updates.
struct Gesture
{
    const char* what;
    Transform2DParameters start;
    Eigen::Vector2f from;
    // Each move has its own modifiers, so a row can press or let go of a key in the middle of a
    // drag.
    std::vector<std::pair<Eigen::Vector2f, Qt::KeyboardModifiers>> moves;
    std::function<void(const Transform2DParameters&)> check;
    int updates; // transformUpdated signals, -1 for any positive number
};

Transform2DParameters rotated(float angle)
{
    Transform2DParameters p;
    p.rotation = angle;
    return p;
}

Transform2DParameters pivotAt(float x, float y)
{
    Transform2DParameters p;
    p.center = Eigen::Vector2f(x, y);
    return p;
}

// The world position of the record's pivot.
Eigen::Vector2f pivot(const Transform2DParameters& p)
{
    // The centre is stored in the square's own coordinates, so it has to go through the matrix to
    // give a world position.
    return Transform2DMatrices::map(p.matrix(), p.center);
}

TEST_F(Manipulator2DFixture, GesturesMoveTurnAndScaleTheSquareAsAUserExpects)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Shift depends on the handle: it locks the body to an axis, makes a scale handle keep the
    // proportions, and snaps a rotation. From 0.1, a turn of 0.25 gives 0.35, below π/8 = 0.393,
    // and snaps to 0; a turn of 0.35 gives 0.45 and snaps to π/4.
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // A point at radius 0.9 about the square's middle. At angle 0 it is (1.4, 0.5): beyond the
    // scale square at (1, 0.5), picked up to 1.15, and still within the view, which ends at 1.5. A
    // press there reaches the rotate area.
    const auto far
        = [](float angle) { return Eigen::Vector2f(0.5f + 0.9f * std::cos(angle), 0.5f + 0.9f * std::sin(angle)); };
    const std::vector<Gesture> gestures = {
        { "press and release", {}, { 0.3f, 0.7f }, {},
            [](const Transform2DParameters& p) { EXPECT_EQ(p, Transform2DParameters()); }, 0 },
        { "translate", {}, { 0.3f, 0.7f }, { { { 0.42f, 0.65f }, none } },
            [](const Transform2DParameters& p) {
                EXPECT_TRUE(p.translation.isApprox(Eigen::Vector2f(0.12f, -0.05f), 1e-3f));
            },
            1 },
        { "translate with Shift locks x", {}, { 0.3f, 0.7f },
            { { { 0.33f, 0.72f }, shift }, { { 0.35f, 0.76f }, shift }, { { 0.31f, 0.8f }, shift } },
            [](const Transform2DParameters& p) {
                // The first step of (0.03, 0.02) is larger along x and fixes that axis. The last
                // point is (0.01, 0.1) from the start, so only 0.01 along x is kept.
                EXPECT_NEAR(p.translation.x(), 0.01f, 1e-3f);
                EXPECT_NEAR(p.translation.y(), 0.f, 1e-6f) << "locked on x although y grew larger";
            },
            -1 },
        { "letting Shift go unlocks the axis", {}, { 0.3f, 0.7f },
            { { { 0.33f, 0.72f }, shift }, { { 0.34f, 0.74f }, none }, { { 0.31f, 0.8f }, shift } },
            [](const Transform2DParameters& p) {
                // The middle move without Shift drops the lock on x; the next one chooses again
                // from the whole drag, (0.01, 0.1).
                EXPECT_NEAR(p.translation.x(), 0.f, 1e-6f) << "Shift again takes the axis nearest the drag, y";
                EXPECT_NEAR(p.translation.y(), 0.1f, 1e-3f);
            },
            -1 },
        { "a small Shift step does not lock", {}, { 0.3f, 0.7f },
            { { { 0.32f, 0.71f }, shift }, { { 0.31f, 0.8f }, shift } },
            [](const Transform2DParameters& p) {
                // A first step of 2 by 1 pixels is too short to choose an axis, while the 3 by 2
                // pixels of the rows above are enough.
                EXPECT_NEAR(p.translation.x(), 0.f, 1e-6f) << "the nearest axis, y";
                EXPECT_NEAR(p.translation.y(), 0.1f, 1e-3f);
            },
            -1 },
        { "the pivot square moves the pivot", {}, { 0.5f, 0.5f }, { { { 0.6f, 0.3f }, none } },
            [](const Transform2DParameters& p) {
                EXPECT_TRUE(p.center.isApprox(Eigen::Vector2f(0.6f, 0.3f), 1e-3f));
                EXPECT_EQ(p.translation, Eigen::Vector2f::Zero());
            },
            1 },
        { "rotate", {}, far(0.f), { { far(0.3f), none } },
            [](const Transform2DParameters& p) {
                // The pointer sits on whole pixels, and a pixel at radius 0.9 is about 0.01 / 0.9
                // = 0.011 radians, which the tolerance has to cover.
                EXPECT_NEAR(p.rotation, 0.3f, 0.02f);
                EXPECT_TRUE((pivot(p) - Eigen::Vector2f(0.5f, 0.5f)).norm() < 1e-4f) << "about the pivot";
            },
            1 },
        { "rotate with Shift from 0.1 snaps down to 0", rotated(0.1f), far(0.f), { { far(0.25f), shift } },
            [](const Transform2DParameters& p) { EXPECT_NEAR(std::min(p.rotation, 2 * kPi - p.rotation), 0.f, 1e-5f); },
            1 },
        { "rotate with Shift from 0.1 snaps up to π/4", rotated(0.1f), far(0.f), { { far(0.35f), shift } },
            [](const Transform2DParameters& p) { EXPECT_NEAR(p.rotation, kPi / 4, 1e-5f); }, 1 },
        { "rotate about the corner pivot", pivotAt(0.f, 0.f), far(0.f), { { far(1.f), none } },
            [](const Transform2DParameters& p) {
                EXPECT_TRUE((pivot(p) - Eigen::Vector2f(0.f, 0.f)).norm() < 1e-4f) << pivot(p).transpose();
                EXPECT_TRUE(mapped(p.matrix(), 0, 0).norm() < 1e-4f) << "the corner stays";
            },
            1 },
        { "the edge handle scales y only", {}, { 0.5f, 0.f }, { { { 0.5f, -0.5f }, none } },
            [](const Transform2DParameters& p) {
                EXPECT_NEAR(p.scale.x(), 1.f, 1e-4f);
                // The height is measured from the fixed edge at y = 1: it grows from 1 to 1.5 when
                // the grabbed edge goes from 0 to -0.5.
                EXPECT_NEAR(p.scale.y(), 1.5f, 2e-3f);
                EXPECT_TRUE(mapped(p.matrix(), 0.5f, 1.f).isApprox(Eigen::Vector2f(0.5f, 1.f), 1e-3f))
                    << "about the opposite edge";
                // The stored centre is unchanged, although its world position moves to y = 1 - 1.5
                // x 0.5 = 0.25.
                EXPECT_EQ(p.center, Eigen::Vector2f(0.5f, 0.5f));
            },
            1 },
        { "with Shift x follows", {}, { 0.5f, 0.f }, { { { 0.5f, -0.5f }, shift } },
            [](const Transform2DParameters& p) {
                EXPECT_NEAR(p.scale.x(), 1.5f, 2e-3f);
                EXPECT_NEAR(p.scale.y(), 1.5f, 2e-3f);
            },
            1 },
        { "with Ctrl about the pivot", {}, { 0.5f, 0.f }, { { { 0.5f, -0.5f }, ctrl } },
            [](const Transform2DParameters& p) {
                // Measured from the pivot at y = 0.5, the grabbed edge goes from a distance of 0.5
                // to 1, so the same drag now gives 2 instead of 1.5.
                EXPECT_NEAR(p.scale.y(), 2.f, 2e-3f);
                EXPECT_TRUE(mapped(p.matrix(), 0.5f, 0.5f).isApprox(Eigen::Vector2f(0.5f, 0.5f), 1e-3f));
            },
            1 },
        { "a moved pivot keeps its world position", pivotAt(0.2f, 0.3f), { 1.f, 1.f }, { { { 1.3f, 1.2f }, none } },
            [](const Transform2DParameters& p) {
                // Compares the world position and not the stored centre, since a changed matrix
                // may need another centre to reach the same point.
                EXPECT_TRUE((pivot(p) - Eigen::Vector2f(0.2f, 0.3f)).norm() < 1e-4f) << pivot(p).transpose();
            },
            1 },
        { "across the fixed side mirrors", {}, { 0.5f, 0.f }, { { { 0.5f, 1.5f }, none } },
            [](const Transform2DParameters& p) {
                // The grabbed edge ends 0.5 beyond the fixed one at y = 1, so the square has half
                // its height and is upside down.
                EXPECT_TRUE(mapped(p.matrix(), 0.5f, 0.f).isApprox(Eigen::Vector2f(0.5f, 1.5f), 1e-3f));
                EXPECT_TRUE(mapped(p.matrix(), 0.5f, 1.f).isApprox(Eigen::Vector2f(0.5f, 1.f), 1e-3f));
                // The sign of the product is tested because a flip in y can also be written as a
                // flip in x with a half turn.
                EXPECT_LT(p.scale.x() * p.scale.y(), 0.f) << "mirrored";
            },
            1 },
        { "onto the fixed side: the zero scale is ignored", {}, { 0.5f, 0.f }, { { { 0.5f, 1.f }, none } },
            [](const Transform2DParameters& p) { EXPECT_EQ(p, Transform2DParameters()); }, 0 },
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        // A fresh gizmo for each row, gone at the end of the pass, so no handles of an earlier row
        // are left to be picked.
        Transform2DManipulator gizmo(1, world);
        gizmo.setTransform(g.start);
        aboutToDraw(sceneCamera);
        // The spies are attached after the set-up, so they count the signals of the gesture alone.
        QSignalSpy started(&gizmo, &Transform2DManipulator::manipulationStarted);
        QSignalSpy updated(&gizmo, &Transform2DManipulator::transformUpdated);
        const QPoint from = pixelOf(g.from);
        hover(from);
        // A press that no handle takes ends the whole test, as the rest of the row would say
        // nothing.
        ASSERT_TRUE(press(from));
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(updated.count(), 0);
        for (const auto& move : g.moves)
            drag(pixelOf(move.first), move.second);
        // Releasing where the last drag ended adds no movement, so the expected number of updates
        // comes from the drags.
        release(g.moves.empty() ? from : pixelOf(g.moves.back().first));
        EXPECT_EQ(started.count(), 1);
        if (g.updates < 0) {
            EXPECT_GT(updated.count(), 0);
        } else {
            EXPECT_EQ(updated.count(), g.updates);
        }
        g.check(gizmo.transform());
        // Covers the rows whose own check does not look at the rotation.
        EXPECT_TRUE(std::isfinite(gizmo.transform().rotation));
    }
}

TEST_F(Manipulator2DFixture, SettersMoveHideAndResizeTheHandlesWithoutSignals)
{
    Transform2DManipulator gizmo(1, world);
    QSignalSpy updated(&gizmo, &Transform2DManipulator::transformUpdated);
    EXPECT_TRUE(gizmo.isEnabled());
    gizmo.setEnabled(false);
    for (const HandleEntity& h : handles())
        EXPECT_TRUE(world.registry.get<ecs::Mask>(h.entity).enabled) << "only recorded before a camera is followed";
    // The first followed event applies the recorded state; from then on setEnabled takes effect at
    // once, as the next check shows.
    aboutToDraw(sceneCamera);
    for (const HandleEntity& h : handles())
        EXPECT_FALSE(world.registry.get<ecs::Mask>(h.entity).enabled);
    gizmo.setEnabled(true);
    for (const HandleEntity& h : handles())
        EXPECT_TRUE(world.registry.get<ecs::Mask>(h.entity).enabled);

    Transform2DParameters moved;
    moved.translation = Eigen::Vector2f(0.25f, 0.f);
    {
        // The gizmo is already blocked when the setter runs. A setter that simply unblocked
        // signals at its end would fail the check inside this scope.
        const QSignalBlocker outer(&gizmo);
        gizmo.setTransform(moved);
        EXPECT_TRUE(gizmo.signalsBlocked()) << "the earlier blocked state is kept";
    }
    EXPECT_FALSE(gizmo.signalsBlocked());
    EXPECT_EQ(gizmo.transform(), moved);
    for (const HandleEntity& h : handles()) {
        if (h.depth == 0.2f) {
            EXPECT_TRUE(mapped(local(h.entity), -1, -1).isApprox(Eigen::Vector2f(0.25f, 0.f)));
        }
    }
    gizmo.setTransform(moved);

    // The new size is checked after the next about-to-draw event: 10 pixels are 0.1 units, which
    // halves the factor from 0.1 to 0.05.
    gizmo.setHandleSize(10);
    aboutToDraw(sceneCamera);
    for (const HandleEntity& h : handles()) {
        if (h.depth == 0.3f && h.halfExtents.x() == 1.5f) {
            EXPECT_NEAR(local(h.entity)(0, 0), 0.05f, 1e-6f) << "10 pixels, picked over 15";
        }
    }
    // The spy has been listening since the start, so this covers all the setters above, including
    // the repeated setTransform with an equal record.
    EXPECT_EQ(updated.count(), 0);
}

TEST_F(Manipulator2DFixture, CursorsShowTheKindOfTheHoveredHandle)
{
    Transform2DManipulator gizmo(1, world);
    aboutToDraw(sceneCamera);
    // The object of one handle is enough: its cursor changes with whichever handle is hovered.
    InteractiveObject* object = objectOf(handles().front().entity);
    hover(pixelOf({ 0.3f, 0.7f }));
    std::optional<QCursor> body = object->cursor();
    ASSERT_TRUE(body) << "the body shows the move cursor";
    EXPECT_EQ(body->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(body->hotSpot(), QPoint(16, 16));
    hover(pixelOf({ 0.5f, 0.5f }));
    EXPECT_FALSE(object->cursor()) << "the pivot keeps the viewer's cursor";
    hover(pixelOf({ 1.f, 1.f }));
    const std::optional<QCursor> corner = object->cursor();
    ASSERT_TRUE(corner);
    // A 32 pixel square turned by 45 degrees needs a box of about 32 x 1.41 = 45 pixels.
    EXPECT_GT(corner->pixmap().width(), 32) << "the scale cursor turned towards the corner";
    hover(pixelOf({ 1.4f, 0.5f }));
    ASSERT_TRUE(object->cursor()) << "the rotate cursor";
    // A position outside the view hovers no handle, so the cursor has to be given up.
    QMouseEvent leave(QEvent::MouseMove, QPoint(-50, -50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    system.mouseMoveEvent(1, &leave);
    EXPECT_FALSE(object->cursor());
}

TEST_F(Manipulator2DFixture, TheFrameShowsTheDashedBodyTheSquaresAndTheHoveredOneBlue)
{
    Transform2DManipulator gizmo(1, world);
    aboutToDraw(sceneCamera);
    // Hovering comes before the frame is rendered, so that the corner square is drawn highlighted.
    hover(pixelOf({ 1.f, 1.f }));
    const std::vector<uint8_t> pixels = GizmoTest::renderViewerFrame(world, ecs::Viewer2D, kView);
    // The brightest pixel within one pixel of a window point.
    auto colour = [&](const QPoint& p) {
        Eigen::Vector3i best = Eigen::Vector3i::Zero();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // The image rows run from the bottom and the point's y from the top, hence the
                // flip: y = 150 is row 49.
                const uint8_t* c = &pixels[size_t(((kView - 1 - (p.y() + dy)) * kView + p.x() + dx) * 4)];
                const Eigen::Vector3i v(c[0], c[1], c[2]);
                if (v.sum() > best.sum())
                    best = v;
            }
        return best;
    };
    // The threshold keeps the black background, whose channels are equal too, from passing as
    // grey.
    auto grey = [](const Eigen::Vector3i& c) { return c.x() > 90 && c.x() == c.y() && c.y() == c.z(); };
    auto blue = [](const Eigen::Vector3i& c) { return c.z() > 120 && c.z() > c.x() + 60; };
    // Scale squares: 20 pixels about the corners and edge middles, their edges 10 pixels out.
    const QPoint edges[] = { pixelOf({ 0.f, 0.f }) + QPoint(-10, 0), pixelOf({ 0.5f, 0.f }) + QPoint(0, 10),
        pixelOf({ 1.f, 0.f }) + QPoint(10, 0), pixelOf({ 1.f, 0.5f }) + QPoint(10, 0),
        pixelOf({ 0.5f, 1.f }) + QPoint(0, -10), pixelOf({ 0.f, 1.f }) + QPoint(-10, 0),
        pixelOf({ 0.f, 0.5f }) + QPoint(-10, 0) };
    // Seven of the eight scale squares; the one at (1, 1) is hovered and checked for blue below.
    for (const QPoint& p : edges)
        EXPECT_TRUE(grey(colour(p))) << p.x() << "," << p.y() << ": " << colour(p).transpose();
    const QPoint hovered = pixelOf({ 1.f, 1.f }) + QPoint(10, 0);
    EXPECT_TRUE(blue(colour(hovered))) << "the hovered square: " << colour(hovered).transpose();
    // The pivot square: 10 pixels.
    EXPECT_TRUE(grey(colour(pixelOf({ 0.5f, 0.5f }) + QPoint(5, 0))))
        << colour(pixelOf({ 0.5f, 0.5f }) + QPoint(5, 0)).transpose();
    // The search returns the brightest neighbour, so zero means that all nine pixels in the middle
    // are black.
    EXPECT_EQ(colour(pixelOf({ 0.5f, 0.5f })), Eigen::Vector3i::Zero()) << "an outline";
    // The dashed body along the bottom edge, between the squares: both dashes and gaps.
    int lit = 0, dark = 0;
    const QPoint bottom = pixelOf({ 0.f, 0.f });
    // Columns 70 to 129 stay clear of the corner squares, which reach 10 pixels from the corners
    // at columns 50 and 150.
    for (int x = bottom.x() + 20; x < bottom.x() + 80; ++x) {
        const uint8_t* c = &pixels[size_t(((kView - 1 - bottom.y()) * kView + x) * 4)];
        // The adjacent image row. A smoothed line can spread over two rows, so a column counts as
        // lit if either one is bright.
        const uint8_t* below = &pixels[size_t(((kView - bottom.y()) * kView + x) * 4)];
        (std::max(c[0], below[0]) > 60 ? lit : dark)++;
    }
    // Of the 60 columns a solid line would leave hardly any dark, and a missing one hardly any
    // lit, so both counts are needed to show dashes.
    EXPECT_GT(lit, 15) << "dashes";
    EXPECT_GT(dark, 15) << "gaps";
}

} // namespace
} // namespace Qvx
