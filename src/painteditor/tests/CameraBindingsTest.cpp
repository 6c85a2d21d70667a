// The camera's mouse bindings installed from the shortcut settings, read back from libQGLViewer, and the snapped
// rotation of the viewers' camera checked with numpy (tests/data/snapped_view.py).
#include "GuiFixture.h"
#include "k7settings/src/ShortcutSettings.h"
#include "painteditor/src/CameraShortcutsManager.h"
#include "painteditor/src/SnapCamera.h"

#include <QGLViewer/manipulatedCameraFrame.h>
#include <QGLViewer/qglviewer.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <memory>

namespace Qvx::test {
namespace {

// One mouse binding as the shortcut registry takes it, used both for the defaults and for a test's
// replacement of one of them.
struct Binding
{
    const char* name;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButton button;
};

// Rotation and snapped rotation share the left button and differ only in Shift; the tests below
// rely on Alt+Shift being the snap modifiers.
const Binding kDefaults[] = {
    { "CAMERA_ROTATE", Qt::AltModifier, Qt::LeftButton },
    { "SNAP_CAMERA_ROTATE", Qt::AltModifier | Qt::ShiftModifier, Qt::LeftButton },
    { "CAMERA_TRANSLATE", Qt::AltModifier, Qt::MiddleButton },
    { "TRACKPAD_CAMERA_TRANSLATE", Qt::ControlModifier | Qt::AltModifier, Qt::LeftButton },
    { "CAMERA_ZOOM", Qt::AltModifier, Qt::RightButton },
};

// A registry holding the camera bindings, with `changed` replacing the default of the one of that name.
std::unique_ptr<ShortcutSettings_> cameraBindings(const Binding* changed = nullptr)
{
    // The registry is never passed to the shortcuts manager or the camera, so creating it is what
    // puts its bindings in force. The caller has to keep the pointer as long as the bindings are
    // to be read.
    auto registry = std::make_unique<ShortcutSettings_>();
    // Taken by value, so that a replacement changes this copy and not the shared defaults.
    for (Binding binding : kDefaults) {
        if (changed && qstrcmp(changed->name, binding.name) == 0)
            binding = *changed;
        registry->registerMouseShortcut(
            QLatin1String(binding.name), QLatin1String(binding.name), binding.modifiers, binding.button, 0);
    }
    return registry;
}

QGLViewer::MouseAction actionAt(const QGLViewer& viewer, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    // Key 0 stands for no ordinary key held down with the button.
    return viewer.mouseAction(Qt::Key(0), modifiers, button);
}

using CameraBindings = GuiFixture;

TEST_F(CameraBindings, InstallsTheUsersCameraBindingsInNameOrder)
{
    QGLViewer viewer;
    CameraShortcutsManager manager;
    // Moves the zoom to a place that no default uses, leaving Alt+right empty.
    const Binding zoomOnCtrlRight { "CAMERA_ZOOM", Qt::ControlModifier, Qt::RightButton };
    // Puts the translation on Alt+right, where the zoom is by default. Both claim one place: in
    // name order CAMERA_TRANSLATE is installed first and CAMERA_ZOOM then overwrites it, so the
    // zoom is expected there.
    const Binding translateOnZoom { "CAMERA_TRANSLATE", Qt::AltModifier, Qt::RightButton };
    const struct
    {
        const char* trace;
        // Null means the default bindings.
        const Binding* changed;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        QGLViewer::MouseAction action;
        QGLViewer::ClickAction doubleClick;
    } rows[] = {
        { "rotate", nullptr, Qt::AltModifier, Qt::LeftButton, QGLViewer::ROTATE, QGLViewer::ALIGN_CAMERA },
        { "snap rotate", nullptr, Qt::AltModifier | Qt::ShiftModifier, Qt::LeftButton, QGLViewer::ROTATE,
            QGLViewer::ALIGN_CAMERA },
        { "translate", nullptr, Qt::AltModifier, Qt::MiddleButton, QGLViewer::TRANSLATE, QGLViewer::CENTER_SCENE },
        { "trackpad", nullptr, Qt::ControlModifier | Qt::AltModifier, Qt::LeftButton, QGLViewer::TRANSLATE,
            QGLViewer::CENTER_SCENE },
        { "zoom", nullptr, Qt::AltModifier, Qt::RightButton, QGLViewer::ZOOM, QGLViewer::SHOW_ENTIRE_SCENE },
        { "zoom moved", &zoomOnCtrlRight, Qt::ControlModifier, Qt::RightButton, QGLViewer::ZOOM,
            QGLViewer::SHOW_ENTIRE_SCENE },
        { "zoom wins", &translateOnZoom, Qt::AltModifier, Qt::RightButton, QGLViewer::ZOOM,
            QGLViewer::SHOW_ENTIRE_SCENE },
    };
    // One viewer and one manager serve all the rows, so each pass must also clear what the row
    // before it installed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trace);
        auto registry = cameraBindings(row.changed);
        manager.applyMouseBindings(&viewer, QStringLiteral("ALL_MOUSE_BINDINGS"));
        EXPECT_EQ(actionAt(viewer, row.modifiers, row.button), row.action);
        // The fourth argument asks for the double click, the last for no other button held before
        // it.
        EXPECT_EQ(viewer.clickAction(Qt::Key(0), row.modifiers, row.button, true, Qt::NoButton), row.doubleClick);
        EXPECT_EQ(viewer.wheelAction(Qt::Key(0), Qt::NoModifier), QGLViewer::ZOOM); // the plain wheel, always
        // libQGLViewer's own bindings are gone.
        EXPECT_EQ(actionAt(viewer, Qt::NoModifier, Qt::LeftButton), QGLViewer::NO_MOUSE_ACTION);
        EXPECT_EQ(actionAt(viewer, Qt::NoModifier, Qt::RightButton), QGLViewer::NO_MOUSE_ACTION);
    }

    // The zoom binding also zooms with the wheel under its modifiers; a moved zoom leaves its old place.
    auto moved = cameraBindings(&zoomOnCtrlRight);
    // The name of a single camera binding is enough for a new installation, as it would be after
    // one setting changed.
    manager.applyMouseBindings(&viewer, QStringLiteral("CAMERA_ZOOM"));
    EXPECT_EQ(viewer.wheelAction(Qt::Key(0), Qt::ControlModifier), QGLViewer::ZOOM);
    // The last row of the table had the zoom on Alt+right, so this shows that the old place was
    // emptied and not merely left unused.
    EXPECT_EQ(actionAt(viewer, Qt::AltModifier, Qt::RightButton), QGLViewer::NO_MOUSE_ACTION);
    EXPECT_EQ(viewer.wheelAction(Qt::Key(0), Qt::AltModifier), QGLViewer::NO_MOUSE_ACTION);
}

TEST_F(CameraBindings, OtherBindingNamesLeaveTheViewerAlone)
{
    auto registry = cameraBindings();
    QGLViewer viewer;
    CameraShortcutsManager manager;
    // A new viewer rotates with the plain left button. Finding that again below proves that a call
    // touched nothing, because an installation removes it.
    ASSERT_EQ(actionAt(viewer, Qt::NoModifier, Qt::LeftButton), QGLViewer::ROTATE); // libQGLViewer's default
    // Bindings of other tools, a camera name in the wrong case and an empty name must all be
    // ignored; names are compared with their case.
    for (const char* name : { "TOOL_SIZE_HARDNESS", "STENCIL_ROTATE", "CUBEMAP_ROTATE", "camera_rotate", "" }) {
        manager.applyMouseBindings(&viewer, QLatin1String(name));
        EXPECT_EQ(actionAt(viewer, Qt::NoModifier, Qt::LeftButton), QGLViewer::ROTATE) << name;
        EXPECT_EQ(actionAt(viewer, Qt::AltModifier, Qt::LeftButton), QGLViewer::NO_MOUSE_ACTION) << name;
    }
    // Although only the snap binding is named, the whole camera set is installed: Alt+left belongs
    // to CAMERA_ROTATE.
    manager.applyMouseBindings(&viewer, QStringLiteral("SNAP_CAMERA_ROTATE"));
    EXPECT_EQ(actionAt(viewer, Qt::NoModifier, Qt::LeftButton), QGLViewer::NO_MOUSE_ACTION);
    EXPECT_EQ(actionAt(viewer, Qt::AltModifier, Qt::LeftButton), QGLViewer::ROTATE);

    // Without a binding of any camera name only the plain wheel zoom is left.
    registry.reset();
    ShortcutSettings_ empty;
    manager.applyMouseBindings(&viewer, QStringLiteral("ALL_MOUSE_BINDINGS"));
    EXPECT_EQ(actionAt(viewer, Qt::AltModifier, Qt::LeftButton), QGLViewer::NO_MOUSE_ACTION);
    EXPECT_EQ(viewer.wheelAction(Qt::Key(0), Qt::NoModifier), QGLViewer::ZOOM);
}

QJsonArray modelView(const qglviewer::Camera& camera)
{
    // Sixteen values column by column, as OpenGL stores a matrix. They stay doubles, so two arrays
    // can be compared for exact equality.
    GLdouble m[16];
    camera.getModelViewMatrix(m);
    QJsonArray values;
    for (double v : m)
        values.append(v);
    return values;
}

// {"axisAligned", "pivotShift", "turned"} per record, or an empty object when python failed.
QJsonObject checkSnappedView(const QJsonArray& free, const QJsonArray& snapped, const qglviewer::Vec& pivot)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/snapped_view.py") });
    // The callers' checks don't pass on an empty object: they read a missing value as the failing
    // one, for example a pivotShift of 1.0 against a limit of 1e-4.
    if (!python.waitForStarted())
        return {};
    const QJsonObject record { { "free", free }, { "snapped", snapped },
        { "pivot", QJsonArray { pivot.x, pivot.y, pivot.z } } };
    python.write(QJsonDocument(QJsonArray { record }).toJson());
    // Closing the channel gives the script the end of its input; a script that reads to the end
    // would otherwise wait for more.
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array().at(0).toObject();
}

// Shows a viewer whose camera is a SnapCamera with the default bindings installed, and plays mouse
// events to both. The view is oblique, so that a snapped view differs clearly from the free one.
class SnapCameras : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        registry = cameraBindings();
        viewer = std::make_unique<QGLViewer>();
        viewer->resize(400, 300);
        manager.applyMouseBindings(viewer.get(), QStringLiteral("ALL_MOUSE_BINDINGS"));
        auto* snap = new SnapCamera(*viewer->camera());
        // setCamera() doesn't delete the camera it replaces, and still needs it to disconnect its
        // frame. So the old one is kept here and deleted after the exchange.
        qglviewer::Camera* old = viewer->camera();
        viewer->setCamera(snap);
        delete old;
        camera = snap;
        viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
        camera->setSceneRadius(2.0);
        // No axis lines up with this direction, so the free view isn't axis-aligned by itself.
        camera->setPosition(qglviewer::Vec(3.0, 2.2, 4.1));
        camera->lookAt(qglviewer::Vec(0.0, 0.0, 0.0));
        camera->setPivotPoint(pivot);
    }
    void TearDown() override
    {
        // The viewer goes first, and the camera pointer is invalid from here on; the registry
        // outlives both.
        viewer.reset();
        registry.reset();
        GuiFixture::TearDown();
    }

    void send(
        QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        // `button` is the one that caused the event and `buttons` those held after it: a move has
        // no causing button, and a release leaves none held.
        QMouseEvent event(type, at, viewer->mapToGlobal(at), button, buttons, modifiers);
        // The viewer handles the event first, which starts, continues or ends the action of the
        // camera's frame. The camera's own handlers follow by hand, because a plain QGLViewer
        // doesn't call them, and find the frame's action already up to date.
        QCoreApplication::sendEvent(viewer.get(), &event);
        if (type == QEvent::MouseButtonPress)
            camera->onMousePress(&event, 0, viewer.get());
        else if (type == QEvent::MouseMove)
            camera->onMouseMove(viewer.get());
        else
            camera->onMouseRelease(viewer.get());
    }
    void move(QPoint at, Qt::KeyboardModifiers modifiers)
    {
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
    }

    std::unique_ptr<ShortcutSettings_> registry;
    std::unique_ptr<QGLViewer> viewer;
    CameraShortcutsManager manager;
    SnapCamera* camera = nullptr;
    // Away from the origin the camera looks at, so that a snap turning about the wrong point would
    // show as a shift of the pivot.
    const qglviewer::Vec pivot { 0.3, 0.2, -0.1 };
};

TEST_F(SnapCameras, ASnapRotationShowsTheNearestAxisViewAboutThePivotAndCommitsItAtTheRelease)
{
    const Qt::KeyboardModifiers snap = Qt::AltModifier | Qt::ShiftModifier;
    send(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton, snap);
    ASSERT_EQ(camera->frame()->currentMouseAction(), QGLViewer::ROTATE);
    EXPECT_TRUE(camera->isSnapping());
    move(QPoint(212, 153), snap);
    // Kept for the comparison after the release, when the frame's rotation is to be replaced.
    const qglviewer::Quaternion freeRotation = camera->frame()->rotation();
    const QJsonArray snapped = modelView(*camera);

    // The frame keeps the free pose; only the drawn matrix is snapped.
    qglviewer::Camera free(*camera);
    // The copy is a plain qglviewer::Camera without the snapping, so its recomputed matrix is the
    // frame's free pose.
    free.computeModelViewMatrix();
    const QJsonObject check = checkSnappedView(modelView(free), snapped, pivot);
    EXPECT_TRUE(check.value("axisAligned").toBool());
    EXPECT_TRUE(check.value("turned").toBool());
    // The pivot has to stay in the same place in both views, up to rounding.
    EXPECT_LT(check.value("pivotShift").toDouble(1.0), 1e-4);

    // Releasing the snap modifiers returns to the free rotation; pressing them again snaps at once.
    camera->onModifiersChanged(Qt::AltModifier, 0, viewer.get());
    EXPECT_FALSE(camera->isSnapping());
    // Exact equality is right here: no mouse move came between, so the same pose gives the same
    // numbers.
    EXPECT_EQ(modelView(*camera), modelView(free));
    camera->onModifiersChanged(snap, 0, viewer.get());
    EXPECT_TRUE(camera->isSnapping());
    EXPECT_EQ(modelView(*camera), snapped);

    // Released where the last move ended, so that the release itself adds no further turn.
    send(QEvent::MouseButtonRelease, QPoint(212, 153), Qt::LeftButton, Qt::NoButton, snap);
    EXPECT_FALSE(camera->isSnapping());
    EXPECT_EQ(camera->frame()->currentMouseAction(), QGLViewer::NO_MOUSE_ACTION);
    // The frame's rotation has changed from the free one: the snapped view is now the real pose
    // and no longer just the drawn matrix.
    EXPECT_FALSE(camera->frame()->rotation().axis() == freeRotation.axis()
        && camera->frame()->rotation().angle() == freeRotation.angle());
    qglviewer::Camera committed(*camera);
    committed.computeModelViewMatrix();
    // The last snapped matrix takes the place of the free one, so "turned" now tells whether the
    // release changed what was on screen.
    const QJsonObject kept = checkSnappedView(snapped, modelView(committed), pivot);
    EXPECT_TRUE(kept.value("axisAligned").toBool());
    // A missing value is read as true, so that a failed script can't pass this check.
    EXPECT_FALSE(kept.value("turned").toBool(true));
    EXPECT_LT(kept.value("pivotShift").toDouble(1.0), 1e-4);

    // Releasing the modifiers after the button leaves the committed view.
    camera->onModifiersChanged(Qt::NoModifier, 0, viewer.get());
    EXPECT_FALSE(camera->isSnapping());
}

TEST_F(SnapCameras, TranslatingWithTheSnapModifiersDoesNotSnap)
{
    // The same modifiers as the snap rotation but another button, so modifiers alone would wrongly
    // match.
    const Binding translateOnSnap { "CAMERA_TRANSLATE", Qt::AltModifier | Qt::ShiftModifier, Qt::MiddleButton };
    registry = cameraBindings(&translateOnSnap);
    manager.applyMouseBindings(viewer.get(), QStringLiteral("CAMERA_TRANSLATE"));
    const Qt::KeyboardModifiers snap = Qt::AltModifier | Qt::ShiftModifier;
    send(QEvent::MouseButtonPress, QPoint(200, 150), Qt::MiddleButton, Qt::MiddleButton, snap);
    ASSERT_EQ(camera->frame()->currentMouseAction(), QGLViewer::TRANSLATE);
    EXPECT_FALSE(camera->isSnapping());
    // A modifier event during the drag must not start the snap either, since the frame is
    // translating.
    camera->onModifiersChanged(snap, 0, viewer.get());
    EXPECT_FALSE(camera->isSnapping());
    send(QEvent::MouseButtonRelease, QPoint(200, 150), Qt::MiddleButton, Qt::NoButton, snap);

    // Without a snap binding a rotation never snaps.
    registry.reset();
    // The bindings aren't applied again, so the viewer keeps Alt+left for the rotation. Only the
    // snap binding can no longer be found, and adding Shift during the rotation changes nothing.
    ShortcutSettings_ empty;
    send(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    camera->onModifiersChanged(snap, 0, viewer.get());
    EXPECT_FALSE(camera->isSnapping());
}

} // namespace
} // namespace Qvx::test
