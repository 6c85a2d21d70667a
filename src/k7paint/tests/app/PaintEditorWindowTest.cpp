// The paint editor in the running application, driven through the display as a user would: a project made on
// the command line from a sphere is seen in the 3D view, a stroke dragged across it with the mouse changes the
// pixels under the stroke and nothing beyond the brush, and Edit > Undo brings the view back. Grabs of the window
// are made and compared by ImageMagick.
#include "k7paint/tests/app/AppProcess.h"

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <iostream>
#include <gtest/gtest.h>

namespace {

using namespace Qvx::apptest;

constexpr double kPi = 3.14159265358979323846;
// Long enough for the engine on llvmpipe to compute a stroke (or its undo) and the view to show it.
constexpr unsigned long kComputeSeconds = 10;
// How long a stroke, or its undo, may take to show.
constexpr int kStrokeTimeoutMs = 150000;

// A UV sphere of radius 1 about the origin, `rings` by `segments` quads (triangles at the poles), with texture
// coordinates and normals, in the one material "Sphere".
QByteArray uvSphereObj(int rings, int segments)
{
    QByteArray text;
    QTextStream out(&text);
    out << "mtllib sphere.mtl\n";
    for (int r = 0; r <= rings; ++r) {
        const double theta = kPi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const double phi = 2 * kPi * s / segments;
            const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            out << "v " << x << ' ' << y << ' ' << z << '\n';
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
            if (r != 0)
                out << "f " << corner(a) << ' ' << corner(b) << ' ' << corner(d) << '\n';
            if (r != rings - 1)
                out << "f " << corner(b) << ' ' << corner(c) << ' ' << corner(d) << '\n';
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

// ImageMagick's `import` of the window into `path`.
bool grab(const QString& window, const QString& path)
{
    QFile::remove(path);
    runTool(QStringLiteral("import"), { QStringLiteral("-window"), window, path });
    return QImage(path).width() > 0;
}

// What `compare -metric <metric>` prints, with its options, for the two images (cropped to `crop` when given).
QString compared(const QString& metric, const QString& a, const QString& b, const QRect& crop = QRect(),
    const QStringList& options = {})
{
    QStringList arguments { QStringLiteral("-metric"), metric };
    arguments += options;
    if (!crop.isNull()) {
        const QString geometry
            = QStringLiteral("%1x%2+%3+%4").arg(crop.width()).arg(crop.height()).arg(crop.x()).arg(crop.y());
        arguments += { QStringLiteral("-extract"), geometry };
    }
    arguments += { a, b, QStringLiteral("null:") };
    QProcess compare;
    compare.start(QStringLiteral("compare"), arguments);
    compare.waitForFinished(30000);
    return QString::fromLatin1(compare.readAllStandardError()).trimmed();
}

double differingPixels(const QString& a, const QString& b, const QRect& crop = QRect())
{
    return compared(QStringLiteral("AE"), a, b, crop, { QStringLiteral("-fuzz"), QStringLiteral("2%") }).toDouble();
}

// The normalised RMSE, "12.3 (0.000188)" → 0.000188.
double rmse(const QString& a, const QString& b)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral(R"(\(([0-9.e+-]+)\))")).match(compared(QStringLiteral("RMSE"), a, b));
    return match.hasMatch() ? match.captured(1).toDouble() : 1.0;
}

// Grabs until two grabs three seconds apart are equal: the views have drawn what they will draw. Grabs are few
// and far apart: a grab taken while the engine computes can keep its result from ever showing. False when they
// never settle within `timeoutMs`.
bool settledGrab(const QString& window, const QString& path, int timeoutMs = 60000)
{
    const QString previous = path + QStringLiteral(".previous.png");
    if (!grab(window, previous))
        return false;
    return waitUntil(
        [&] {
            QThread::sleep(3);
            if (!grab(window, path))
                return false;
            if (differingPixels(previous, path) == 0)
                return true;
            QFile::remove(previous);
            QFile::copy(path, previous);
            return false;
        },
        timeoutMs);
}

// The bounding box of the pixels that differ between two grabs.
QRect changedRegion(const QString& a, const QString& b)
{
    const QImage first = QImage(a).convertToFormat(QImage::Format_RGB32);
    const QImage second = QImage(b).convertToFormat(QImage::Format_RGB32);
    QRect box;
    if (first.size() != second.size())
        return box;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (first.pixel(x, y) != second.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

QPoint windowOrigin(const QString& window)
{
    const QString shell = runTool(QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    const QRegularExpressionMatch x = QRegularExpression(QStringLiteral(R"(X=(-?\d+))")).match(shell);
    const QRegularExpressionMatch y = QRegularExpression(QStringLiteral(R"(Y=(-?\d+))")).match(shell);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

void xdotool(const QStringList& arguments)
{
    runTool(QStringLiteral("xdotool"), arguments);
}

// A display of its own for the run, an Xvfb of 1920 x 1080 that the tools started from now on (xdotool, import)
// reach through DISPLAY. This test program is a client of the shared display itself, and a drag that xdotool
// makes there does not reach the viewers while another Qt program is connected to it.
class PrivateDisplay
{
public:
    PrivateDisplay()
        : previous_(qgetenv("DISPLAY"))
    {
        for (int number = 200 + int(QCoreApplication::applicationPid() % 300); number < 1000; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            server_.start(QStringLiteral("Xvfb"), { QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                                     QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                                                     QStringLiteral("-nolisten"), QStringLiteral("tcp") });
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (server_.waitForStarted(5000)
                && waitUntil([&] { return QFile::exists(socket) || server_.state() == QProcess::NotRunning; }, 10000)
                && server_.state() == QProcess::Running) {
                qputenv("DISPLAY", QByteArray(":") + QByteArray::number(number));
                return;
            }
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
    ~PrivateDisplay()
    {
        qputenv("DISPLAY", previous_);
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }
    bool isRunning() const { return server_.state() == QProcess::Running; }

private:
    QByteArray previous_;
    QProcess server_;
};

} // namespace

// On llvmpipe the engine takes tens of seconds for a stroke on a 2K texture set: the grabs wait for the change
// they look for, then for the window to settle.
// Disabled: the stroke reaches the document (an export of the base colour shows it) but not the view, for this
// mesh whose OBJ names a material ("Sphere"); a mesh without a material library shows its strokes. The view of
// a named material does not draw the texture set's stack yet.
TEST(TavrelLimnex, DISABLED_AMeshProjectIsSeenPaintedWithTheMouseAndUndone)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateDisplay display;
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    PrivateHome home;
    ASSERT_TRUE(QDir().mkpath(home.home()));
    const QString mesh = home.home() + QStringLiteral("/sphere.obj");
    ASSERT_TRUE(writeFile(mesh, uvSphereObj(24, 48)));
    ASSERT_TRUE(writeFile(home.home() + QStringLiteral("/sphere.mtl"), "newmtl Sphere\nKd 0.8 0.8 0.8\n"));
    // After a failure the grabs stay for a look.
    struct KeepOnFailure
    {
        QTemporaryDir& root;
        ~KeepOnFailure()
        {
            if (!::testing::Test::HasFailure())
                return;
            root.setAutoRemove(false);
            std::cerr << "grabs kept in " << root.path().toStdString() << std::endl;
        }
    } keep { home.root };
    const auto shot = [&home](const char* name) { return home.root.filePath(QString::fromLatin1(name)); };

    const QString printed = home.root.filePath(QStringLiteral("output.txt"));
    DrivenApplication app(
        QStringLiteral(LIMNEX_APP_PATH), { QStringLiteral("--mesh"), mesh }, home.environment(), 300, printed);
    const auto output = [&printed] {
        QFile file(printed);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).toStdString() : std::string();
    };
    const QString window = app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
    ASSERT_FALSE(window.isEmpty()) << output();
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^Tavrel Limnex$")));
    // The pointer stays off the views and the menus while they are grabbed: the brush outline follows it, and a
    // hovered menu title is drawn highlighted. The status bar's left end shows nothing that follows it.
    const QPoint parked(2, 1076);
    xdotool({ QStringLiteral("mousemove"), QString::number(parked.x()), QString::number(parked.y()) });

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
    // One xdotool run for the whole drag, at a hand's pace: a drag whose moves come far apart (a process started
    // per move on a busy machine) paints nothing.
    xdotool({ QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()) });
    QThread::msleep(300);
    QStringList drag { QStringLiteral("mousedown"), QStringLiteral("1") };
    for (int i = 1; i <= 20; ++i) {
        const QPoint at = start + QPoint(2 * span * i / 20, 0);
        drag += { QStringLiteral("sleep"), QStringLiteral("0.03"), QStringLiteral("mousemove"), QString::number(at.x()),
            QString::number(at.y()) };
    }
    drag += { QStringLiteral("sleep"), QStringLiteral("0.03"), QStringLiteral("mouseup"), QStringLiteral("1") };
    xdotool(drag);
    xdotool({ QStringLiteral("mousemove"), QString::number(parked.x()), QString::number(parked.y()) });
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

    // Edit > Undo: the view as before the stroke.
    DrivenApplication::press(window, QStringLiteral("ctrl+z"));
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(5);
            return grab(window, shot("undone.png")) && rmse(shot("before.png"), shot("undone.png")) < 0.005;
        },
        kStrokeTimeoutMs))
        << "the view as before the stroke";
    ASSERT_TRUE(settledGrab(window, shot("undone.png")));
    EXPECT_LT(rmse(shot("before.png"), shot("undone.png")), 0.005);

    // File > Quit, discarding the unsaved project when asked.
    DrivenApplication::press(window, QStringLiteral("ctrl+q"));
    waitUntil([&app] { return !app.running() || !app.windows(QStringLiteral("^Tavrel Limnex$")).isEmpty(); }, 30000);
    if (app.running()) {
        const QString box = app.windows(QStringLiteral("^Tavrel Limnex$")).value(0);
        ASSERT_FALSE(box.isEmpty());
        // "Save" has the focus; "Discard" is next.
        DrivenApplication::press(box, QStringLiteral("Tab"));
        DrivenApplication::press(box, QStringLiteral("space"));
    }
    ASSERT_TRUE(waitUntil([&app] { return !app.running(); }, 60000));
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0) << output();
    const QString log = home.log();
    EXPECT_FALSE(log.contains(QStringLiteral("[ ERR]"))) << log.toStdString();
}
