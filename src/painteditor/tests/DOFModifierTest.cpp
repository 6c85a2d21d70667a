/*
 * Checks the focus picker in two halves: which mouse press counts as a focus pick, and what a pick
 * writes. The first half feeds presses to a static predicate that consults the shortcut registry
 * and the post effects manager, both set up as locals of the test. The second half hands mesh hits
 * and a viewer camera to the modifier, then reads the focus distance back from a camera object and
 * counts the change signals. The fixture's viewer camera starts at z = 10 looking down -z, so the
 * expected depths can be worked out by hand.
 */
#include "painteditor/src/DOFModifier.h"

#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/ObjectSetPrimitive.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7settings/src/ShortcutSettings.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "renderer/src/MeshHit.h"

#include <QGLViewer/camera.h>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {

// The camera document comes later; its cameras carry a float "focusDistance".
class TestFocusCamera : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(TestFocusCamera)
    float focusDistance;
};

// The descriptor makes the field reachable by name, which setPrimitive and getPrimitive on
// "focusDistance" depend on.
QVX_DATA_DESCRIPTOR(TestFocusCamera, PaintData::DataObjectBase, QVX_DATA_FIELD(focusDistance))

namespace {

class DOFModifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp() runs for each test, but the static initializer registers the classes just once
        // per process.
        static const bool registered = [] {
            DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
            DataTypeRegistry::registerClass<TestFocusCamera>();
            return true;
        }();
        (void)registered;
        camera = context.createObject("TestFocusCamera");
        // 1 is a value that none of the picks here produces (they give 7, 8 and 5), so an unwanted
        // write is noticed.
        camera.setPrimitive("focusDistance", Primitive(1.f));
        viewerCamera.setPosition(qglviewer::Vec(0, 0, 10));
        // The identity orientation looks along -z with +y up, so a hit at height z has the depth
        // 10 - z.
        viewerCamera.setOrientation(qglviewer::Quaternion());
    }

    // Fills only the validity and the position; other members keep what MeshHit gives them.
    static MeshHit hitAt(float x, float y, float z)
    {
        MeshHit hit;
        hit.valid = true;
        hit.position = Eigen::Vector3f(x, y, z);
        return hit;
    }

    DataContext context;
    Object camera;
    qglviewer::Camera viewerCamera;
    DOFModifier modifier;
};

QMouseEvent press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The pressed button is passed twice: as the one that caused the event and as the set of
    // buttons now down.
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(10, 10), button, button, modifiers);
}

} // namespace

TEST_F(DOFModifierTest, TheBindingPicksOnlyInTheVisualisationModeAndTheThreeDView)
{
    // Without a registry nothing matches.
    EXPECT_FALSE(DOFModifier::isFocusPickEvent(
        press(Qt::MiddleButton, Qt::ControlModifier), 0, false, K7MainWindow::VISUALISATION_MODE));

    ShortcutSettings_ registry;
    // Registers this single entry from the table of defaults, so the test follows the shipped
    // binding and no other shortcut can match.
    for (const MouseShortcutDefault& entry : kMouseShortcutDefaults)
        if (QLatin1String(entry.identifier) == QLatin1String("DOF_MOUSE_CLICK"))
            registry.registerMouseShortcut(
                entry.identifier, entry.label, Qt::KeyboardModifiers(entry.modifiers), entry.button, entry.key);
    const QMouseEvent binding = press(Qt::MiddleButton, Qt::ControlModifier);
    struct Case
    {
        const QMouseEvent* event;
        int heldKey;
        bool is2D;
        K7MainWindow::UIMode mode;
        bool picks;
    };
    // Depth of field on: the global switch and its own.
    PostEffectsManager_ manager;
    // The installed instance is a local, so it must be taken out again before the test returns.
    PostEffectsManager_::setInstance(&manager);
    manager.setEnabled(true);
    manager.parameters().getObject("dofParameters").setPrimitive("enable", Primitive(true));
    const QMouseEvent plainMiddle = press(Qt::MiddleButton, Qt::NoModifier);
    const QMouseEvent controlLeft = press(Qt::LeftButton, Qt::ControlModifier);
    // The first row is the one that picks. Each further row changes exactly one thing from it: the
    // mode, the 2D view, a held key, the modifier or the button.
    const Case cases[] = {
        { &binding, 0, false, K7MainWindow::VISUALISATION_MODE, true },
        { &binding, 0, false, K7MainWindow::EDITION_MODE, false },
        { &binding, 0, true, K7MainWindow::VISUALISATION_MODE, false },
        { &binding, Qt::Key_S, false, K7MainWindow::VISUALISATION_MODE, false },
        { &plainMiddle, 0, false, K7MainWindow::VISUALISATION_MODE, false },
        { &controlLeft, 0, false, K7MainWindow::VISUALISATION_MODE, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DOFModifier::isFocusPickEvent(*c.event, c.heldKey, c.is2D, c.mode), c.picks)
            << int(c.event->button()) << " " << c.heldKey << " " << c.is2D << " " << int(c.mode);
    // Without depth of field in effect the binding picks nothing.
    manager.setEnabled(false);
    // The same arguments as the first row, with only the global switch off; the effect's own
    // switch is still on.
    EXPECT_FALSE(DOFModifier::isFocusPickEvent(binding, 0, false, K7MainWindow::VISUALISATION_MODE));
    PostEffectsManager_::setInstance(nullptr);
    // With no main window the application counts as editing.
    EXPECT_EQ(DOFModifier::currentUiMode(), K7MainWindow::EDITION_MODE);
}

TEST_F(DOFModifierTest, TheFocusIsTheHitsDepthAlongTheViewingAxis)
{
    QSignalSpy changed(&modifier, &DOFModifier::dofChanged);
    QUndoStack stack;

    // Straight ahead at 7.
    modifier.pickFocusDistance(hitAt(0.f, 0.f, 3.f), viewerCamera, camera);
    // The camera is at z = 10 and the hit at z = 3, so the depth is 10 - 3 = 7.
    EXPECT_FLOAT_EQ(camera.getPrimitive("focusDistance").floatValue(), 7.f);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stack.count(), 0);

    // Off the axis: the depth, not the Euclidean distance (which would be sqrt(16 + 9 + 64)).
    modifier.pickFocusDistance(hitAt(4.f, 3.f, 2.f), viewerCamera, camera);
    // 10 - 2 = 8, with the sideways offsets 4 and 3 ignored; the straight distance would be about
    // 9.43.
    EXPECT_FLOAT_EQ(camera.getPrimitive("focusDistance").floatValue(), 8.f);

    // A camera turned to look along world +x from the origin.
    viewerCamera.setPosition(qglviewer::Vec(0, 0, 0));
    viewerCamera.setViewDirection(qglviewer::Vec(1, 0, 0));
    // Looking along +x from the origin, the depth is the hit's x of 5; y and z are now the
    // sideways part. The comparison allows a small error because the turned axis comes from a
    // computed rotation.
    modifier.pickFocusDistance(hitAt(5.f, 2.f, -1.f), viewerCamera, camera);
    EXPECT_NEAR(camera.getPrimitive("focusDistance").floatValue(), 5.f, 1e-5f);
    // The spy counts across the whole test: three picks, one signal each.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(DOFModifierTest, MissesAndCamerasThatCannotFocusWriteNothing)
{
    QSignalSpy changed(&modifier, &DOFModifier::dofChanged);
    // The position would give a depth of 7, so the cleared flag is the only reason to ignore this
    // hit.
    MeshHit miss = hitAt(0.f, 0.f, 3.f);
    miss.valid = false;
    modifier.pickFocusDistance(miss, viewerCamera, camera);
    modifier.pickFocusDistance(hitAt(0.f, 0.f, 3.f), viewerCamera, Object());
    // Still the value from SetUp(), after both a miss and a pick with a null camera object.
    EXPECT_FLOAT_EQ(camera.getPrimitive("focusDistance").floatValue(), 1.f);

    // A camera object without a focus: the failure stays in the picker (it logs) and nothing is announced.
    Object unrelated = context.createObject("DataObjectBase");
    EXPECT_NO_THROW(modifier.pickFocusDistance(hitAt(0.f, 0.f, 3.f), viewerCamera, unrelated));
    // Covers all three refused picks, the one on the unrelated object included.
    EXPECT_EQ(changed.count(), 0);
}

} // namespace Qvx
