/*
 * Feeds synthetic mouse, key and focus events to an InteractiveViewportSystem and checks which
 * calls reach the interactive objects, and in what order. The fixture fills a World with two
 * cameras and a row of entities that borrow RecordingObjects. Those objects write to one shared
 * log, so calls to different objects stay in a single sequence. Scripted steps are replayed
 * against entities rebuilt for each script, and the whole log is compared with the expected one.
 * Separate tests cover the cursor, and an object that keeps the interface's default behaviour.
 */
#include "renderer/src/InteractiveViewportSystem.h"

#include "renderer/src/Camera.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CollisionShapeRectangle.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveHit.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Qvx;
using namespace Qvx::ecs;

namespace {

using Log = std::vector<std::string>;

// Writes every call into the shared log as "object.call(entity@camera)".
class RecordingObject : public InteractiveObject
{
public:
    // Keeps references to the log and the name map, so both must outlive the object. The map may
    // be filled later, as long as an entity has its name before a hit on it is recorded.
    RecordingObject(std::string name, Log& log, const std::map<Entity, std::string>& names)
        : name_(std::move(name))
        , log_(log)
        , names_(names)
    {
    }

    void hoverEnter(QMouseEvent*, const InteractiveHit& hit, const CollisionSystem::QueryResult& r) override
    {
        record("hoverEnter", hit, r);
    }
    void hoverLeave() override { log_.push_back(name_ + ".hoverLeave"); }
    void hoverMove(QMouseEvent*, const InteractiveHit& hit, const CollisionSystem::QueryResult& r) override
    {
        record("hoverMove", hit, r);
    }
    bool mousePress(QMouseEvent*, const InteractiveHit& hit, const CollisionSystem::QueryResult& r) override
    {
        record("mousePress", hit, r);
        // The answer depends on the entity hit, not on the object, so one object can refuse a
        // press on one of its handles and take it on another.
        return accepts.count(hit.entity) != 0;
    }
    void mouseMove(QMouseEvent*) override { log_.push_back(name_ + ".mouseMove"); }
    void mouseRelease(QMouseEvent* event) override
    {
        // A null event gets its own text, which lets a script tell a drag that was cut short from
        // an ordinary release.
        log_.push_back(name_ + (event ? ".mouseRelease" : ".mouseRelease(null)"));
    }
    void keyPress(QKeyEvent*) override { log_.push_back(name_ + ".keyPress"); }
    void keyRelease(QKeyEvent*) override { log_.push_back(name_ + ".keyRelease"); }
    std::optional<QCursor> cursor() override { return shape ? std::optional<QCursor>(QCursor(*shape)) : std::nullopt; }

    std::set<Entity> accepts;
    std::optional<Qt::CursorShape> shape;

private:
    // Logs a call that carries a hit. Both names are looked up with at(), which throws for an
    // entity or camera the fixture has not named, so an unexpected hit cannot pass unnoticed. A
    // mismatch between the entities adds "!" to the line, which then differs from the expected
    // text.
    void record(const char* call, const InteractiveHit& hit, const CollisionSystem::QueryResult& r)
    {
        // The hit's entity, its result's entity and the separate result argument agree.
        const bool consistent = CollisionSystem::entityOf(r).entity == hit.entity
            && CollisionSystem::entityOf(hit.result).entity == hit.entity;
        log_.push_back(name_ + "." + call + "(" + names_.at(hit.entity) + "@" + names_.at(hit.camera.entity) + ")"
            + (consistent ? "" : "!"));
    }

    std::string name_;
    Log& log_;
    const std::map<Entity, std::string>& names_;
};

// A 2D viewer of 100 x 100 pixels over the world square (-2, -2)-(2, 2), seen by an overlay camera (order 1)
// and a scene camera (order 0). Pixel x maps to world x = 0.04 px - 2; every item lies on the row y = 0
// (pixel row 50). Items, in creation order:
//   O   overlay item, object "overlay", x -0.1..0.1 (pixels 47.5..52.5)
//   H1  gizmo handle, object "gizmo", x -0.1..0.9 (pixels 47.5..72.5), z 2 (nearer)
//   H2  gizmo handle, object "gizmo", x 0.3..1.7 (pixels 57.5..92.5), z 1
//   E   object "other", x -1.8..-1.4 (pixels 5..15)
//   T   object "tool", a 3D-layer entity without a shape (it only hears keys of the 3D viewer)
//   M   scene geometry over the whole square, nearest of all (z 5), without an interactive object
class InteractiveFixture : public ::testing::Test
{
protected:
    // Runs before each test, and again from EventScripts for each script. The order of creation is
    // part of the expectations: keys are expected at "other", "gizmo", "overlay", the reverse of
    // E, H2/H1, O, with "gizmo" called once although it has two handles.
    void SetUp() override
    {
        overlayCamera = camera("overlay-camera", Viewer2D | Overlay2D, 1);
        sceneCamera = camera("scene-camera", Viewer2D | Scene2D, 0);
        // The last three numbers are centre x, half width and z: H1 at 0.4 with half width 0.5
        // spans -0.1 to 0.9.
        O = item("O", &overlay, Overlay2D, 0.f, 0.1f, 0.f);
        H1 = item("H1", &gizmo, Scene2D, 0.4f, 0.5f, 2.f);
        H2 = item("H2", &gizmo, Scene2D, 1.f, 0.7f, 1.f);
        E = item("E", &other, Scene2D, -1.6f, 0.2f, 0.f);
        T = entity("T");
        world.registry.emplace<Mask>(T, Scene3D);
        // Borrowed, because the object is a member of the fixture and is reused when the entities
        // are rebuilt.
        world.registry.emplace<Handle<InteractiveObject>>(T, Handle<InteractiveObject>::borrowed(&tool));
        M = item("M", nullptr, Scene2D, 0.f, 2.f, 5.f);
    }

    // Creates an entity, stores its owner in "owned" and names it for the log. The new owner is
    // the last element of "owned", which camera() relies on.
    Entity entity(const std::string& name)
    {
        owned.push_back(std::make_unique<ScopedEntity>(world));
        names[owned.back()->entity()] = name;
        return owned.back()->entity();
    }
    Entity camera(const std::string& name, std::uint32_t bits, int order)
    {
        const Entity e = entity(name);
        // Takes the owner that entity() has just appended, so no other entity may be created
        // between the two lines. The setup must come before the get() below, which needs the
        // Camera component to exist.
        K7Renderer::setupCamera2D(*owned.back(), bits);
        Camera& c = world.registry.get<Camera>(e);
        c.viewport = Eigen::AlignedBox2i(Eigen::Vector2i(0, 0), Eigen::Vector2i(100, 100));
        c.order = order;
        // Four world units over 100 pixels give the 0.04 per pixel used throughout: pixel 60 is x
        // = 0.04 * 60 - 2 = 0.4.
        c.setProjection(K7Renderer::makeOrthographic(-2, 2, -2, 2, 0, 1));
        return e;
    }
    // Creates a pickable rectangle centred on y = 0. A null object leaves out the interactive
    // handle, so the entity has a shape but nothing to receive calls.
    Entity item(const std::string& name, RecordingObject* object, std::uint32_t bits, float x, float halfWidth, float z)
    {
        const Entity e = entity(name);
        world.registry.emplace<Mask>(e, bits);
        Transform2D& t = world.registry.emplace<Transform2D>(e);
        t.z = z;
        t.local(0, 2) = x;
        // The handle owns the shape, so the shape needs no separate owner in the fixture, unlike
        // the borrowed object below.
        world.registry.emplace<Handle<CollisionShape2D>>(e,
            Handle<CollisionShape2D>::owned(
                std::make_unique<CollisionShapeRectangle>(Eigen::Vector2f(halfWidth, 0.5f))));
        if (object)
            world.registry.emplace<Handle<InteractiveObject>>(e, Handle<InteractiveObject>::borrowed(object));
        return e;
    }

    // Places the event on pixel row 50, which is y = 0 and so crosses the items. Moves carry the
    // left button too, so they differ from a drag only by what was pressed before.
    static QMouseEvent mouse(QEvent::Type type, int px)
    {
        return QMouseEvent(type, QPointF(px, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    }

    // Members are destroyed in reverse order: the world is declared before the entity owners and
    // the system, so it outlives both. The log and names likewise come before the objects that
    // refer to them.
    World world;
    std::vector<std::unique_ptr<ScopedEntity>> owned;
    std::map<Entity, std::string> names;
    Log log;
    RecordingObject overlay { "overlay", log, names };
    RecordingObject gizmo { "gizmo", log, names };
    RecordingObject other { "other", log, names };
    RecordingObject tool { "tool", log, names };
    Entity overlayCamera = nullEntity, sceneCamera = nullEntity, O = nullEntity, H1 = nullEntity, H2 = nullEntity,
           E = nullEntity, T = nullEntity, M = nullEntity;
    // Built before SetUp() adds any entity. EventScripts sends its events to a system of its own
    // instead.
    InteractiveViewportSystem system { world };
};

enum class Op
{
    Move,
    Press,
    Release,
    KeyPress,
    KeyRelease,
    FocusIn,
    FocusOut,
    StripHandle, // the entity loses its Handle<InteractiveObject>
    Destroy, // the entity goes
};

// One scripted action. The pixel matters to mouse steps only, and the entity name must be set for
// StripHandle and Destroy, which compare it with the fixture's names. Those two ignore the viewer,
// hence the 0 in the scripts.
struct Step
{
    Op op;
    int px = 0;
    int viewer = ViewerKind2D;
    const char* entity = nullptr;
};

} // namespace

// Each script is a run of synthetic events; the log holds every call the objects received, and "press:"
// lines the answer of each press.
TEST_F(InteractiveFixture, EventScripts)
{
    // Pixels to read the scripts by: 60 is x = 0.4, inside both H1 and H2 with H1 nearer; 90 is
    // 1.6, only H2 of the handles; 10 is -1.6, the middle of E; 30 is -0.8, where only M lies; 50
    // is 0, under O and H1. With H2 alone accepting, a press at 60 is refused by H1 and captured
    // by H2, while the hover stays on H1. A second press during that capture answers false and
    // reaches no object.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        Log expected;
    } scripts[] = {
        { "hovering moves between the handles of one object by leave and enter",
            { { Op::Move, 60 }, { Op::Move, 61 }, { Op::Move, 90 }, { Op::Move, 30 }, { Op::Move, 30 } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.hoverMove(H1@scene-camera)", "gizmo.hoverLeave",
                "gizmo.hoverEnter(H2@scene-camera)", "gizmo.hoverLeave" } },
        { "the overlay camera comes first and scene geometry without an object hides nothing",
            { { Op::Move, 50 }, { Op::Press, 50 } },
            { "overlay.hoverEnter(O@overlay-camera)", "overlay.mousePress(O@overlay-camera)",
                "gizmo.mousePress(H1@scene-camera)", "press:false" } },
        { "a refused press goes on to a farther hit; moves while captured go to mouseMove only",
            { { Op::Move, 60 }, { Op::Press, 60 }, { Op::Press, 60 }, { Op::Move, 10 }, { Op::Move, 60 },
                { Op::Release, 60 }, { Op::Move, 60 } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.mousePress(H1@scene-camera)",
                "gizmo.mousePress(H2@scene-camera)", "press:true", "press:false", "gizmo.mouseMove", "gizmo.mouseMove",
                "gizmo.mouseRelease", "gizmo.hoverMove(H1@scene-camera)" } },
        { "a release over empty space ends the hover", { { Op::Move, 60 }, { Op::Press, 60 }, { Op::Release, 30 } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.mousePress(H1@scene-camera)",
                "gizmo.mousePress(H2@scene-camera)", "press:true", "gizmo.mouseRelease", "gizmo.hoverLeave" } },
        { "a release over another entity moves the hover to it",
            { { Op::Move, 60 }, { Op::Press, 60 }, { Op::Release, 10 } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.mousePress(H1@scene-camera)",
                "gizmo.mousePress(H2@scene-camera)", "press:true", "gizmo.mouseRelease", "gizmo.hoverLeave",
                "other.hoverEnter(E@scene-camera)" } },
        { "only FocusOut ends a drag, with a null release, then the hover",
            { { Op::Move, 60 }, { Op::Press, 60 }, { Op::FocusIn }, { Op::FocusOut }, { Op::FocusOut },
                { Op::Move, 60 } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.mousePress(H1@scene-camera)",
                "gizmo.mousePress(H2@scene-camera)", "press:true", "gizmo.mouseRelease(null)", "gizmo.hoverLeave",
                "gizmo.hoverEnter(H1@scene-camera)" } },
        { "keys reach each object of the viewer's layers once, most recently added first",
            { { Op::KeyPress, 0, ViewerKind2D }, { Op::KeyRelease, 0, ViewerKind3D } },
            { "other.keyPress", "gizmo.keyPress", "overlay.keyPress", "tool.keyRelease" } },
        { "keys go to the captured object only",
            { { Op::Move, 60 }, { Op::Press, 60 }, { Op::KeyPress }, { Op::KeyRelease, 0, ViewerKind3D } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.mousePress(H1@scene-camera)",
                "gizmo.mousePress(H2@scene-camera)", "press:true", "gizmo.keyPress", "gizmo.keyRelease" } },
        { "a viewer of another kind keeps no hit",
            { { Op::Move, 60 }, { Op::Move, 60, 3 }, { Op::Press, 60, 3 }, { Op::KeyPress, 0, 3 } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.hoverLeave", "press:false" } },
        { "a move in one viewer ends the hover of the other", { { Op::Move, 60 }, { Op::Move, 60, ViewerKind3D } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.hoverLeave" } },
        { "a hovered entity stripped of its object is dropped without a call",
            { { Op::Move, 60 }, { Op::StripHandle, 0, 0, "H1" }, { Op::Move, 60 }, { Op::Move, 30 } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.hoverEnter(H2@scene-camera)", "gizmo.hoverLeave" } },
        { "a captured entity that is destroyed is dropped without a call",
            { { Op::Move, 60 }, { Op::Press, 60 }, { Op::Destroy, 0, 0, "H2" }, { Op::Move, 60 }, { Op::Release, 60 },
                { Op::FocusOut } },
            { "gizmo.hoverEnter(H1@scene-camera)", "gizmo.mousePress(H1@scene-camera)",
                "gizmo.mousePress(H2@scene-camera)", "press:true", "gizmo.hoverMove(H1@scene-camera)",
                "gizmo.hoverLeave" } },
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        // The world is kept between scripts, so the previous entities have to go first, including
        // those of the SetUp() that ran before the test. The log is cleared after them, so nothing
        // written during their removal reaches the next script.
        owned.clear();
        names.clear();
        log.clear();
        // A new system per script starts without hover or capture from the last one. It is built
        // before SetUp(), the same order as the fixture's own system.
        InteractiveViewportSystem fresh(world);
        SetUp();
        // Must follow SetUp(), which gives H2 its new value. The assignment also replaces the
        // entity accepted in the previous script.
        gizmo.accepts = { H2 };
        for (const Step& step : script.steps) {
            QMouseEvent move = mouse(QEvent::MouseMove, step.px);
            QMouseEvent press = mouse(QEvent::MouseButtonPress, step.px);
            QMouseEvent release = mouse(QEvent::MouseButtonRelease, step.px);
            QKeyEvent keyPress(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QKeyEvent keyRelease(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
            QFocusEvent focusIn(QEvent::FocusIn), focusOut(QEvent::FocusOut);
            switch (step.op) {
            case Op::Move:
                fresh.mouseMoveEvent(step.viewer, &move);
                break;
            case Op::Press:
                // The event is handled before push_back runs, so the "press:" line lands after the
                // mousePress lines it caused.
                log.push_back(fresh.mousePressEvent(step.viewer, &press) ? "press:true" : "press:false");
                break;
            case Op::Release:
                fresh.mouseReleaseEvent(step.viewer, &release);
                break;
            case Op::KeyPress:
                fresh.keyPressEvent(step.viewer, &keyPress);
                break;
            case Op::KeyRelease:
                fresh.keyReleaseEvent(step.viewer, &keyRelease);
                break;
            case Op::FocusIn:
                fresh.focusEvent(step.viewer, &focusIn);
                break;
            case Op::FocusOut:
                fresh.focusEvent(step.viewer, &focusOut);
                break;
            case Op::StripHandle:
            case Op::Destroy:
                for (auto& e : owned) {
                    // Holders without a world are passed over before their entity is read. A
                    // destroyed entity's holder stays in the list, so later searches still come
                    // across it.
                    if (e->world() && names[e->entity()] == step.entity) {
                        if (step.op == Op::Destroy)
                            e->reset();
                        else
                            world.registry.remove<Handle<InteractiveObject>>(e->entity());
                        // Leaves the search loop only; the names are distinct, so the first match
                        // is the one wanted.
                        break;
                    }
                }
                break;
            }
        }
        // Compares the whole log, so an extra, missing or reordered call fails. Being non-fatal,
        // it lets the remaining scripts run.
        EXPECT_EQ(log, script.expected);
    }
}

TEST_F(InteractiveFixture, TheCursorComesFromTheCapturedObjectThenTheHoveredOne)
{
    // Here the nearer handle accepts, so a press at pixel 60 is captured by H1 and does not go on
    // to H2.
    gizmo.accepts = { H1 };
    gizmo.shape = Qt::SizeAllCursor;
    other.shape = Qt::PointingHandCursor;
    EXPECT_FALSE(system.cursor());
    QMouseEvent overE = mouse(QEvent::MouseMove, 10);
    system.mouseMoveEvent(ViewerKind2D, &overE);
    // Fatal on failure, because the next line dereferences the optional.
    ASSERT_TRUE(system.cursor());
    EXPECT_EQ(system.cursor()->shape(), Qt::PointingHandCursor);

    // The overlay item answers no cursor: hovering it leaves the viewer's own.
    QMouseEvent overO = mouse(QEvent::MouseMove, 50);
    system.mouseMoveEvent(ViewerKind2D, &overO);
    EXPECT_FALSE(system.cursor());

    // Pixel 60 lies outside O (47.5 to 52.5), and no move is sent there first, so the press
    // captures H1 without changing the hover.
    QMouseEvent pressH1 = mouse(QEvent::MouseButtonPress, 60);
    ASSERT_TRUE(system.mousePressEvent(ViewerKind2D, &pressH1));
    // Captured H1 while O stays hovered: the captured object answers.
    ASSERT_TRUE(system.cursor());
    EXPECT_EQ(system.cursor()->shape(), Qt::SizeAllCursor);
}

namespace {

class QtInteractive : public QObject, public InteractiveObject
{
    Q_OBJECT
    Q_INTERFACES(Qvx::InteractiveObject)
};

} // namespace

// An object that overrides nothing ignores every call, never captures and sets no cursor; a QObject
// implementation answers the "InteractiveObject" metacast.
TEST_F(InteractiveFixture, DefaultsIgnoreEverythingAndTheInterfaceIsFoundByName)
{
    QtInteractive plain;
    // SetUp() already attached "gizmo" to both handles, so the component is replaced rather than
    // added.
    world.registry.emplace_or_replace<Handle<InteractiveObject>>(H1, Handle<InteractiveObject>::borrowed(&plain));
    world.registry.emplace_or_replace<Handle<InteractiveObject>>(H2, Handle<InteractiveObject>::borrowed(&plain));
    QMouseEvent at = mouse(QEvent::MouseMove, 60);
    system.mouseMoveEvent(ViewerKind2D, &at);
    EXPECT_FALSE(system.cursor());
    QMouseEvent press = mouse(QEvent::MouseButtonPress, 60);
    // Pixel 60 hits both handles; both refuse by default, so nothing is captured.
    EXPECT_FALSE(system.mousePressEvent(ViewerKind2D, &press));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    system.keyPressEvent(ViewerKind2D, &key);
    // Only key lines appear: "plain" does not write to the log, "gizmo" no longer has an entity,
    // and "tool" belongs to the 3D layer. E was added after O, so "other" comes first.
    EXPECT_EQ(log, (Log { "other.keyPress", "overlay.keyPress" }));

    // The cast to the interface must come before the cast to void*, since a second base generally
    // lies at a different address from the QObject part.
    EXPECT_EQ(plain.qt_metacast("InteractiveObject"), static_cast<void*>(static_cast<InteractiveObject*>(&plain)));
    EXPECT_EQ(plain.qt_metacast("QObject"), static_cast<void*>(static_cast<QObject*>(&plain)));
    EXPECT_EQ(plain.qt_metacast("Something"), nullptr);
    // Starts from a QObject pointer, so the interface has to be found at run time through the
    // meta-object code.
    EXPECT_EQ(qobject_cast<InteractiveObject*>(static_cast<QObject*>(&plain)), &plain);
    // Checked at compile time: making the interface copyable stops this test from building.
    static_assert(!std::is_copy_constructible<InteractiveObject>::value, "objects are not copied");
}

#include "InteractiveViewportSystemTest.moc"
