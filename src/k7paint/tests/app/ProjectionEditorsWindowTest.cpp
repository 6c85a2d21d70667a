// The projection editors in the running application, driven through the display: a fill layer added with its
// key in the layer stack is projected through UVs, so the texture view shows the UV projection's gizmo, which
// the shared manipulator key Q hides and shows again; the handle size stepped down with "-" lands in the
// settings file. Switched to tri-planar, the 3D view shows the 3D gizmo; a drag of it is undone by one undo.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include <QRect>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace Qvx::apptest;

// A square of side 2 facing +z, its UVs over the first tile.
const char* const kPlaneObj = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                              "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n";

TEST(ProjectionEditorsWindow, AFillLayerIsPlacedByTheGizmosOfBothViews)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateDisplay display;
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    PrivateHome home;
    KeepGrabsOnFailure keep { home.root };
    ASSERT_TRUE(QDir().mkpath(home.home()));
    const QString mesh = home.home() + QStringLiteral("/plane.obj");
    {
        QFile file(mesh);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPlaneObj);
    }
    const QString printed = home.root.filePath(QStringLiteral("output.txt"));
    // Remote scripting tells where the widgets the pointer goes to are shown.
    ASSERT_TRUE(waitForRemoteScriptingPort()) << "an earlier application keeps this program's remote-scripting port";
    DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH),
        { QStringLiteral("--enable-remote-scripting"), QStringLiteral("--mesh"), mesh }, home.environment(), 300,
        printed);
    const QString window = app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^Tavrel Limnex$")));
    const QPoint origin = windowOrigin(window);
    const auto shot = [&](const char* name) { return home.root.filePath(QString::fromLatin1(name)); };
    // A click in the middle of what the application shows as `name` (or its entry `item`), once it shows.
    const auto click = [&](const QString& name, const QString& item) {
        const QPoint p = waitForShown(name, item).center();
        xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
            QStringLiteral("1") });
        parkPointer();
    };
    // Grabs `name` every two seconds until its count of pixels differing from `reference` in `region` is above
    // `above` (or, negative, below -above).
    const auto grabUntil = [&](const char* name, const char* reference, const QRect& region, double above) {
        return waitUntil(
            [&] {
                QThread::sleep(2);
                if (!grab(window, shot(name)))
                    return false;
                const double differing = differingPixels(shot(reference), shot(name), region);
                return above >= 0 ? differing > above : differing < -above;
            },
            120000);
    };
    const auto handleSize = [&] {
        return settingOf(
            home.config(), QStringLiteral("PaintEditorPlugin"), QStringLiteral("UvProjectionEditor\\HandleSize"));
    };
    parkPointer();
    EXPECT_EQ(handleSize(), QStringLiteral("2")) << "the editor writes its size when it starts";

    ASSERT_TRUE(settledGrab(window, shot("before.png"), 120000));
    // The layer actions' keys work inside the layer stack: a click on the first layer's row puts the focus there.
    click(QStringLiteral("LayerView"), QStringLiteral("name"));
    DrivenApplication::press(window, QStringLiteral("ctrl+shift+f"));
    const QRect views(0, 120, 1920, 900);
    ASSERT_TRUE(grabUntil("added.png", "before.png", views, 100)) << "the fill layer shows";
    ASSERT_TRUE(settledGrab(window, shot("fill.png"), 120000));

    // Q hides the UV gizmo (and nothing else changes), Q again brings it back.
    DrivenApplication::press(window, QStringLiteral("q"));
    EXPECT_TRUE(grabUntil("hidden.png", "fill.png", views, 50)) << "the gizmo hides";
    DrivenApplication::press(window, QStringLiteral("q"));
    EXPECT_TRUE(grabUntil("shown.png", "fill.png", views, -20)) << "the gizmo shows again";

    // "-" steps the handles down from Large to Medium, and the settings file says so at once.
    DrivenApplication::press(window, QStringLiteral("minus"));
    EXPECT_TRUE(waitUntil([&] { return handleSize() == QStringLiteral("1"); }, 30000)) << handleSize().toStdString();

    // Tri-planar from the properties' drop-down: the 3D view shows the gizmo on the projection's box.
    const QRect view3D(250, 130, 630, 630);
    ASSERT_TRUE(settledGrab(window, shot("uv.png"), 60000));
    click(QStringLiteral("projection"), QString());
    click(QString(), QStringLiteral("Tri-planar projection")); // in the open list
    EXPECT_TRUE(grabUntil("cube.png", "uv.png", view3D, 500)) << "the 3D gizmo and the box show";
    ASSERT_TRUE(settledGrab(window, shot("cube.png"), 60000));

    // A drag of the x arrow (right of the middle of the view) moves the projection; Edit > Undo takes the whole
    // drag back. Compared: the gizmo's y arrow down to just above its middle, where the x arrow starts: the x
    // arrow stays lit under the last pointer position.
    const QRect middle(520, 280, 52, 165);
    const QPoint arrow = origin + QPoint(640, 450);
    dragAcross(arrow, arrow + QPoint(80, 0));
    parkPointer();
    EXPECT_TRUE(grabUntil("dragged.png", "cube.png", middle, 500)) << "the drag moves the gizmo";
    DrivenApplication::press(window, QStringLiteral("ctrl+z"));
    EXPECT_TRUE(grabUntil("undone.png", "cube.png", middle, -40)) << "one undo takes the whole drag back";
    EXPECT_FALSE(home.log().contains(QStringLiteral("[Fill Projection Transform]"))) << home.log().toStdString();
}

} // namespace
