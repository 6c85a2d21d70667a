// The paint editor in the running application, driven through the display as a user would: a project made on
// the command line from a sphere is seen in the 3D view, a stroke dragged across it with the mouse changes the
// pixels under the stroke and nothing beyond the brush, and Edit > Undo brings the view back. Grabs of the window
// are made and compared by ImageMagick.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace Qvx::apptest;

constexpr double kPi = 3.14159265358979323846;
// Long enough for the engine on llvmpipe to compute a stroke (or its undo) and the view to show it.
constexpr unsigned long kComputeSeconds = 10;
// How long a stroke, or its undo, may take to show.
constexpr int kStrokeTimeoutMs = 150000;

// A UV sphere of `radius` about the origin, `rings` by `segments` quads (triangles at the poles), with texture
// coordinates and normals, in the one material "Sphere".
QByteArray uvSphereObj(int rings, int segments, double radius = 1.0)
{
    QByteArray text;
    QTextStream out(&text);
    out << "mtllib sphere.mtl\n";
    for (int r = 0; r <= rings; ++r) {
        const double theta = kPi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const double phi = 2 * kPi * s / segments;
            const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            out << "v " << radius * x << ' ' << radius * y << ' ' << radius * z << '\n';
            out << "vn " << x << ' ' << y << ' ' << z << '\n';
            out << "vt " << double(s) / segments << ' ' << 1.0 - double(r) / rings << '\n';
        }
    }
    out << "usemtl Sphere\n";
    const auto index = [segments](int r, int s) { return r * (segments + 1) + s + 1; };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = index(r, s), b = index(r + 1, s), c = index(r + 1, s + 1), d = index(r, s + 1);
            const auto corner = [](int i) { return QStringLiteral("%1/%1/%1").arg(i); };
            // Counter-clockwise seen from outside, as the normals point: the viewer culls back faces, and a
            // sphere wound the other way shows the inside of its far half, where no stroke on the near half
            // is seen.
            if (r != 0)
                out << "f " << corner(a) << ' ' << corner(d) << ' ' << corner(b) << '\n';
            if (r != rings - 1)
                out << "f " << corner(b) << ' ' << corner(d) << ' ' << corner(c) << '\n';
        }
    }
    out.flush();
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The application started on a project made from a sphere, on a display of its own; the grabs of a failed
// test stay for a look.
class SphereWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
        display = std::make_unique<PrivateDisplay>();
        ASSERT_TRUE(display->isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(QDir().mkpath(home.home()));
        const QString mesh = home.home() + QStringLiteral("/sphere.obj");
        ASSERT_TRUE(writeFile(mesh, uvSphereObj(24, 48, radius)));
        ASSERT_TRUE(writeFile(home.home() + QStringLiteral("/sphere.mtl"), "newmtl Sphere\nKd 0.8 0.8 0.8\n"));
        printed = home.root.filePath(QStringLiteral("output.txt"));
        app = std::make_unique<DrivenApplication>(QStringLiteral(LIMNEX_APP_PATH),
            QStringList { QStringLiteral("--mesh"), mesh }, home.environment(), 300, printed);
        window = app->waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
        ASSERT_FALSE(window.isEmpty()) << output();
        ASSERT_TRUE(app->waitWhileWindow(QStringLiteral("^Tavrel Limnex$")));
        // The pointer stays off the views and the menus while they are grabbed: the brush outline follows it, and
        // a hovered menu title is drawn highlighted. The status bar's left end shows nothing that follows it.
        parkPointer();
    }
    void TearDown() override
    {
        if (!HasFailure())
            return;
        home.root.setAutoRemove(false);
        std::cerr << "grabs kept in " << home.root.path().toStdString() << std::endl;
    }

    QString shot(const char* name) const { return home.root.filePath(QString::fromLatin1(name)); }
    // A drag across the 3D view alone paints the sphere under it, and undo takes the view back.
    void paintAcrossTheMiddleAndUndo();
    std::string output() const
    {
        QFile file(printed);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).toStdString() : std::string();
    }

    // File > Quit, discarding the unsaved project when asked; the run ends cleanly with nothing logged as an error.
    void quit()
    {
        DrivenApplication::press(window, QStringLiteral("ctrl+q"));
        waitUntil(
            [this] { return !app->running() || !app->windows(QStringLiteral("^Tavrel Limnex$")).isEmpty(); }, 30000);
        if (app->running()) {
            const QString box = app->windows(QStringLiteral("^Tavrel Limnex$")).value(0);
            ASSERT_FALSE(box.isEmpty());
            // "Save" has the focus; "Discard" is next.
            DrivenApplication::press(box, QStringLiteral("Tab"));
            DrivenApplication::press(box, QStringLiteral("space"));
        }
        ASSERT_TRUE(waitUntil([this] { return !app->running(); }, 60000));
        EXPECT_EQ(app->process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app->process.exitCode(), 0) << output();
        const QString log = home.log();
        EXPECT_FALSE(log.contains(QStringLiteral("[ ERR]"))) << log.toStdString();
    }

    double radius = 1.0; // the sphere's, in its file's units
    std::unique_ptr<PrivateDisplay> display;
    PrivateHome home;
    QString printed;
    std::unique_ptr<DrivenApplication> app;
    QString window;
};

// On llvmpipe the engine takes seconds for a stroke: the grabs wait for the change they look for, then for the
// window to settle.
TEST_F(SphereWindow, AMeshProjectIsSeenPaintedWithTheMouseAndUndone)
{
    paintAcrossTheMiddleAndUndo();
}

// The same sphere in other units: the import brings it to the same size in the views, and it paints alike.
class HalfSphereWindow : public SphereWindow
{
protected:
    void SetUp() override
    {
        radius = 0.5;
        SphereWindow::SetUp();
    }
};

TEST_F(HalfSphereWindow, ASphereOfRadiusOneHalfIsSeenPaintedWithTheMouseAndUndone)
{
    paintAcrossTheMiddleAndUndo();
}

void SphereWindow::paintAcrossTheMiddleAndUndo()
{
    // Both views side by side, then the 3D view alone: what changed between the two is the viewers' splitter.
    // Grabs wait for the engine's first computation of the project.
    QThread::sleep(kComputeSeconds);
    ASSERT_TRUE(settledGrab(window, shot("split.png"), 120000)) << output();
    DrivenApplication::press(window, QStringLiteral("F2"));
    QThread::sleep(kComputeSeconds);
    ASSERT_TRUE(settledGrab(window, shot("before.png")));
    ASSERT_GT(differingPixels(shot("split.png"), shot("before.png")), 0) << "F2 changes the layout";
    const QRect views = changedRegion(shot("split.png"), shot("before.png"));
    ASSERT_GT(views.width(), 200);
    ASSERT_GT(views.height(), 200);
    const QImage before(shot("before.png"));
    const QPoint centre = views.center();
    // The mesh is seen: the view's centre is not the background of its corner.
    const QPoint corner = views.topLeft() + QPoint(8, 8);
    EXPECT_NE(before.pixel(centre), before.pixel(corner)) << "centre and corner of the 3D view look the same";

    // A horizontal stroke across the sphere's middle.
    const QPoint origin = windowOrigin(window);
    const int span = views.width() / 8;
    const QPoint start = origin + centre - QPoint(span, 0);
    dragAcross(start, start + QPoint(2 * span, 0));
    parkPointer();
    const int reach = views.height() / 6;
    const QRect band(centre.x() - span - reach, centre.y() - reach, 2 * (span + reach), 2 * reach);
    // The engine computes the stroke on its own thread; grabs taken meanwhile can keep its results from ever
    // showing (the window is left alone while it computes).
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(5);
            return grab(window, shot("painted.png"))
                && differingPixels(shot("before.png"), shot("painted.png"), band) > 0;
        },
        kStrokeTimeoutMs))
        << "the stroke's band changed";
    ASSERT_TRUE(settledGrab(window, shot("painted.png")));
    const QRect above(views.left(), views.top(), views.width(), band.top() - views.top() - reach);
    EXPECT_EQ(differingPixels(shot("before.png"), shot("painted.png"), above), 0) << "nothing beyond the brush";

    // Edit > Undo: the view as before the stroke. The docks beside it may have laid themselves out again
    // meanwhile (the texture-set list's row does after the first edit): the 3D view is compared.
    DrivenApplication::press(window, QStringLiteral("ctrl+z"));
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(5);
            return grab(window, shot("undone.png")) && rmse(shot("before.png"), shot("undone.png"), views) < 0.005;
        },
        kStrokeTimeoutMs))
        << "the view as before the stroke";
    ASSERT_TRUE(settledGrab(window, shot("undone.png")));
    EXPECT_LT(rmse(shot("before.png"), shot("undone.png"), views), 0.005);

    quit();
}

namespace {

// The pixels of `after` below the tool bars that are plainly red where `before` is not, as their count and
// bounding box. (The tool bar's gizmo icon has a red stroke of its own.)
struct RedPixels
{
    int count = 0;
    QRect box;
};

RedPixels newlyRed(const QString& before, const QString& after)
{
    const QImage a = QImage(before).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(after).convertToFormat(QImage::Format_RGB32);
    RedPixels red;
    if (a.size() != b.size())
        return red;
    const auto isRed = [](QRgb p) { return qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 90; };
    for (int y = 120; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (isRed(b.pixel(x, y)) && !isRed(a.pixel(x, y))) {
                ++red.count;
                red.box |= QRect(x, y, 1, 1);
            }
    return red;
}

} // namespace

// L on the running window turns mirror symmetry on: the red band where the mirror plane x = 0 cuts the sphere
// runs down the middle of the 3D view; Q shows and hides the plane's gizmo. Symmetry is kept out of the undo
// history: Edit > Undo leaves the band, L again removes it.
TEST_F(SphereWindow, TheSymmetryKeyShowsTheMirrorBandOnTheMesh)
{
    QThread::sleep(kComputeSeconds);
    ASSERT_TRUE(settledGrab(window, shot("before.png"), 120000)) << output();

    DrivenApplication::press(window, QStringLiteral("l"));
    RedPixels band;
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(2);
            band
                = grab(window, shot("symmetry.png")) ? newlyRed(shot("before.png"), shot("symmetry.png")) : RedPixels();
            return band.count > 100;
        },
        60000))
        << "a red band shows";
    // A vertical band down the sphere's middle: tall and narrow.
    EXPECT_GT(band.box.height(), 200) << band.box.x() << "," << band.box.y() << " " << band.box.width() << "x"
                                      << band.box.height();
    EXPECT_LT(band.box.width(), 40);

    // Q, the shared manipulator shortcut, shows the plane's gizmo on the band; Q again hides it. Only the view
    // around the band is compared: the docks' previews and the status bar's disk usage change on their own time.
    const QRect below = band.box.adjusted(-200, -100, 200, 100) & QRect(0, 120, 1920, 960);
    DrivenApplication::press(window, QStringLiteral("q"));
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(2);
            return grab(window, shot("gizmo.png"))
                && differingPixels(shot("symmetry.png"), shot("gizmo.png"), below) > 100;
        },
        60000))
        << "the gizmo shows";
    DrivenApplication::press(window, QStringLiteral("q"));
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(2);
            return grab(window, shot("nogizmo.png"))
                && differingPixels(shot("symmetry.png"), shot("nogizmo.png"), below) < 20;
        },
        60000))
        << "the gizmo hides";

    DrivenApplication::press(window, QStringLiteral("ctrl+z"));
    QThread::sleep(3);
    ASSERT_TRUE(grab(window, shot("undone.png")));
    EXPECT_GT(newlyRed(shot("before.png"), shot("undone.png")).count, band.count / 2) << "undo leaves symmetry on";

    DrivenApplication::press(window, QStringLiteral("l"));
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(2);
            return grab(window, shot("off.png")) && newlyRed(shot("before.png"), shot("off.png")).count < 10;
        },
        60000))
        << "L again hides the band";

    quit();
}
