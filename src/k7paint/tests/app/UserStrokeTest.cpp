// The user's stroke in the running application: started on a display of its own from a plane whose face fills the
// middle of the 3D view (with remote scripting on, the start shows no welcome window), it is dragged across by xdotool
// in thirty moves. Grabs are taken until the pixels along the drag's path have changed over most of its length and the
// engine says it is idle (a plug-in of the user's folder writes each status change of the engine to a file); Edit >
// Undo then brings the band back. Then, during a long computation of the engine (a new project at 4096 x 4096, whose
// every channel is filled), a script sent to "/run.json" is answered. Times are printed, not asserted.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/RemoteScripting.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace Qvx::apptest;

// How long a stroke, its undo or a computation may take to show on a loaded machine's llvmpipe.
constexpr int kComputeTimeoutMs = 300000;
constexpr int kMoves = 30;

// A square of side 2 about the origin in the plane z = 0, facing +z (the default camera's side), `cells` by
// `cells` quads with texture coordinates over [0, 1]^2.
QByteArray planeObj(int cells)
{
    QByteArray text;
    QTextStream out(&text);
    out << "mtllib plane.mtl\n";
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) {
            const double u = double(x) / cells, v = double(y) / cells;
            out << "v " << 2 * u - 1 << ' ' << 2 * v - 1 << " 0\nvn 0 0 1\nvt " << u << ' ' << v << '\n';
        }
    out << "usemtl Plane\n";
    const auto corner = [cells](int x, int y) { return QStringLiteral("%1/%1/%1").arg(y * (cells + 1) + x + 1); };
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // Counter-clockwise seen from +z.
            out << "f " << corner(x, y) << ' ' << corner(x + 1, y) << ' ' << corner(x + 1, y + 1) << '\n';
            out << "f " << corner(x, y) << ' ' << corner(x + 1, y + 1) << ' ' << corner(x, y + 1) << '\n';
        }
    out.flush();
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether two pixels differ by more than a grab's noise.
bool differs(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) })
        > 12;
}

// The share of the horizontal path's columns from `from` to `to` (window coordinates) in which some pixel within
// `radius` of the path differs between the two grabs.
double changedAlongPath(const QString& before, const QString& after, const QPoint& from, const QPoint& to, int radius)
{
    const QImage a = QImage(before).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(after).convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || to.x() <= from.x())
        return 0;
    int changed = 0;
    for (int x = from.x(); x <= to.x(); ++x) {
        const int y = from.y() + (to.y() - from.y()) * (x - from.x()) / (to.x() - from.x());
        bool found = false;
        for (int dy = -radius; dy <= radius && !found; ++dy)
            found = a.valid(x, y + dy) && differs(a.pixel(x, y + dy), b.pixel(x, y + dy));
        changed += found ? 1 : 0;
    }
    return double(changed) / double(to.x() - from.x() + 1);
}

// A left drag from `start` to `end` (screen coordinates) in `moves` moves, one xdotool run at a hand's pace.
void drag(const QPoint& start, const QPoint& end, int moves)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()) });
    QThread::msleep(300);
    QStringList arguments { QStringLiteral("mousedown"), QStringLiteral("1") };
    for (int i = 1; i <= moves; ++i) {
        const QPoint at = start + (end - start) * i / moves;
        arguments += { QStringLiteral("sleep"), QStringLiteral("0.03"), QStringLiteral("mousemove"),
            QString::number(at.x()), QString::number(at.y()) };
    }
    arguments += { QStringLiteral("sleep"), QStringLiteral("0.03"), QStringLiteral("mouseup"), QStringLiteral("1") };
    xdotool(arguments);
}

} // namespace

class UserStrokeWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
        display = std::make_unique<PrivateDisplay>();
        ASSERT_TRUE(display->isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(QDir().mkpath(home.home()));
        mesh = home.home() + QStringLiteral("/plane.obj");
        ASSERT_TRUE(writeFile(mesh, planeObj(32)));
        ASSERT_TRUE(writeFile(home.home() + QStringLiteral("/plane.mtl"), "newmtl Plane\nKd 0.8 0.8 0.8\n"));
        // The engine's status, as a plug-in hears it.
        const QString plugin = home.home() + QStringLiteral("/Documents/Quarvex/Tavrel Limnex/plugins/engine");
        ASSERT_TRUE(QDir().mkpath(plugin));
        statusFile = plugin + QStringLiteral("/status.txt");
        ASSERT_TRUE(writeFile(plugin + QStringLiteral("/main.qml"),
            "import QtQuick 2.2\nimport Limnex 1.0\nLimnexPlugin {\n"
            "  property int changes: 0\n"
            "  onComputationStatusChanged: {\n"
            "    changes += 1;\n"
            "    var f = qvx.fileIO.open(qvx.plugin_root_directory + 'status.txt', 'w');\n"
            "    f.write((isComputing ? 'computing ' : 'idle ') + changes); f.close();\n"
            "  }\n}\n"));
        ASSERT_TRUE(waitForRemoteScriptingPort()) << "another program keeps the remote-scripting port";
        printed = home.root.filePath(QStringLiteral("output.txt"));
        app = std::make_unique<DrivenApplication>(QStringLiteral(LIMNEX_APP_PATH),
            QStringList { QStringLiteral("--enable-remote-scripting"), QStringLiteral("--mesh"), mesh },
            home.environment(), 900, printed);
        window = app->waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "), 120000);
        ASSERT_FALSE(window.isEmpty()) << output();
        ASSERT_TRUE(app->waitWhileWindow(QStringLiteral("^Tavrel Limnex$"), 120000)) << "the splash went";
        parkPointer();
    }
    void TearDown() override
    {
        if (!HasFailure() && qEnvironmentVariableIsEmpty("LIMNEX_KEEP_GRABS"))
            return;
        home.root.setAutoRemove(false);
        std::cerr << "grabs kept in " << home.root.path().toStdString() << std::endl;
    }

    QString shot(const char* name) const { return home.root.filePath(QString::fromLatin1(name)); }
    std::string output() const
    {
        QFile file(printed);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).toStdString() : std::string();
    }
    // "computing <n>" or "idle <n>", n counting the engine's status changes; empty before the first.
    QString engineStatus() const
    {
        QFile file(statusFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    bool engineIdle() const { return engineStatus().startsWith(QStringLiteral("idle")); }
    bool engineComputing() const { return engineStatus().startsWith(QStringLiteral("computing")); }

    // File > Quit, discarding the unsaved project when asked.
    void quit()
    {
        DrivenApplication::press(window, QStringLiteral("ctrl+q"));
        waitUntil(
            [this] { return !app->running() || !app->windows(QStringLiteral("^Tavrel Limnex$")).isEmpty(); }, 60000);
        if (app->running()) {
            const QString box = app->windows(QStringLiteral("^Tavrel Limnex$")).value(0);
            ASSERT_FALSE(box.isEmpty());
            // "Save" has the focus; "Discard" is next.
            DrivenApplication::press(box, QStringLiteral("Tab"));
            DrivenApplication::press(box, QStringLiteral("space"));
        }
        ASSERT_TRUE(waitUntil([this] { return !app->running(); }, 120000));
        EXPECT_EQ(app->process.exitCode(), 0) << output();
    }

    // The 3D view alone (F2): the region that changes between both views side by side and the 3D view alone.
    void showThreeDViewAlone()
    {
        ASSERT_TRUE(waitUntil([this] { return engineIdle(); }, kComputeTimeoutMs)) << engineStatus().toStdString();
        ASSERT_TRUE(settledGrab(window, shot("split.png"), kComputeTimeoutMs)) << output();
        DrivenApplication::press(window, QStringLiteral("F2"));
        ASSERT_TRUE(waitUntil(
            [&] {
                QThread::sleep(2);
                return grab(window, shot("before.png")) && differingPixels(shot("split.png"), shot("before.png")) > 0;
            },
            60000))
            << "F2 changes the layout";
        ASSERT_TRUE(settledGrab(window, shot("before.png")));
        views = changedRegion(shot("split.png"), shot("before.png"));
        ASSERT_GT(views.width(), 200);
        ASSERT_GT(views.height(), 200);
        const QImage before(shot("before.png"));
        centre = views.center();
        EXPECT_NE(before.pixel(centre), before.pixel(views.topLeft() + QPoint(8, 8))) << "the plane fills the middle";
        const int span = views.width() / 6;
        from = centre - QPoint(span, 0);
        to = centre + QPoint(span, 0);
        radius = std::max(6, views.height() / 40);
    }

    // The band about the drag's path that the stroke changes, in window coordinates.
    QRect strokeBand() const
    {
        return QRect(from, to).adjusted(-3 * radius, -3 * radius, 3 * radius, 3 * radius) & views;
    }

    // Thirty moves across the plane's middle, then grabs until the band along them changed with the engine idle.
    void strokeAcross()
    {
        const QPoint origin = windowOrigin(window);
        QElapsedTimer clock;
        drag(origin + from, origin + to, kMoves);
        clock.start();
        parkPointer();
        double along = 0;
        const bool shown = waitUntil(
            [&] {
                QThread::sleep(1);
                if (!grab(window, shot("painted.png")))
                    return false;
                along = changedAlongPath(shot("before.png"), shot("painted.png"), from, to, radius);
                return along >= 0.8 && engineIdle();
            },
            kComputeTimeoutMs);
        std::cout << "stroke shown along " << int(along * 100) << " % of its path with the engine idle "
                  << clock.elapsed() << " ms after the release" << std::endl;
        EXPECT_TRUE(shown) << "changed along " << along << " of the path; engine " << engineStatus().toStdString();
        EXPECT_GE(along, 0.8);
        EXPECT_TRUE(engineIdle());
        ASSERT_TRUE(settledGrab(window, shot("painted.png")));
    }

    std::unique_ptr<PrivateDisplay> display;
    PrivateHome home;
    QString mesh;
    QString statusFile;
    QString printed;
    std::unique_ptr<DrivenApplication> app;
    QString window;
    // The 3D view alone, its middle and the drag across it, in window coordinates.
    QRect views;
    QPoint centre, from, to;
    int radius = 6;
};

TEST_F(UserStrokeWindow, AStrokeAcrossTheMeshShowsAlongItsPathUndoesAndScriptsAreAnsweredWhileTheEngineWorks)
{
    ASSERT_NO_FATAL_FAILURE(showThreeDViewAlone());
    ASSERT_NO_FATAL_FAILURE(strokeAcross());

    // Edit > Undo brings the band back.
    const QRect band = strokeBand();
    DrivenApplication::press(window, QStringLiteral("ctrl+z"));
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::sleep(2);
            return grab(window, shot("undone.png")) && rmse(shot("before.png"), shot("undone.png"), band) < 0.01;
        },
        kComputeTimeoutMs))
        << "the band as before the stroke";
    ASSERT_TRUE(settledGrab(window, shot("undone.png")));
    EXPECT_LT(rmse(shot("before.png"), shot("undone.png"), band), 0.01);

    // A long computation: a new project at 4096 x 4096, every channel filled. A script is sent as soon as the
    // engine says it computes; a computation that ended before the request is made again (at most three times).
    EXPECT_NE(engineStatus(), QString()) << "the engine reported its status";
    const QString create
        = QStringLiteral("qvx.project.close(); qvx.project.create(%1, [], undefined, {resolution: 4096}); true")
              .arg(quoted(QUrl::fromLocalFile(mesh).toString()));
    bool sentWhileComputing = false;
    bool answeredWhileComputing = false;
    for (int attempt = 0; attempt < 3 && !answeredWhileComputing; ++attempt) {
        const QString was = engineStatus();
        ASSERT_EQ(postScript(create.toUtf8(), 600000), QStringLiteral("true")) << output();
        // The engine's first status change after the new project: computing, unless it already ended.
        waitUntil([&] { return engineStatus() != was; }, kComputeTimeoutMs);
        const bool computingAtSend = engineComputing();
        QElapsedTimer answered;
        answered.start();
        const QString answer = postScript("qvx.project.isOpen()", 600000);
        const qint64 duringMs = answered.elapsed();
        const bool stillComputing = engineComputing();
        EXPECT_EQ(answer, QStringLiteral("true")) << output();
        sentWhileComputing = sentWhileComputing || computingAtSend;
        answeredWhileComputing = computingAtSend && stillComputing;
        ASSERT_TRUE(waitUntil([this] { return engineIdle(); }, kComputeTimeoutMs)) << engineStatus().toStdString();
        answered.restart();
        EXPECT_EQ(postScript("qvx.project.isOpen()"), QStringLiteral("true"));
        std::cout << "\"/run.json\" answered in " << duringMs << " ms during the 4096 x 4096 computation"
                  << (computingAtSend ? "" : " (not computing when sent)")
                  << (stillComputing ? "" : " (which had ended by the answer)") << ", " << answered.elapsed()
                  << " ms with the engine idle" << std::endl;
    }
    EXPECT_TRUE(sentWhileComputing) << "no request reached the application while its engine computed";
    EXPECT_TRUE(answeredWhileComputing) << "no answer came while the engine still computed";

    quit();
}

// A project saved after a stroke reopens: the reopened window shows the plane with the stroke along its path,
// answers a script, and its export holds the stroke. The times from the start to each are printed.
TEST_F(UserStrokeWindow, APaintedProjectReopensShowsItsStrokeAnswersScriptsAndExports)
{
    ASSERT_NO_FATAL_FAILURE(showThreeDViewAlone());
    ASSERT_NO_FATAL_FAILURE(strokeAcross());
    const QString project = home.home() + QStringLiteral("/painted.tlp");
    ASSERT_EQ(
        postScript(
            QStringLiteral("qvx.project.save(%1); true").arg(quoted(QUrl::fromLocalFile(project).toString())).toUtf8(),
            120000),
        QStringLiteral("true"))
        << output();
    ASSERT_TRUE(QFileInfo::exists(project));
    ASSERT_NO_FATAL_FAILURE(quit());

    ASSERT_TRUE(waitForRemoteScriptingPort());
    QElapsedTimer clock;
    clock.start();
    app = std::make_unique<DrivenApplication>(QStringLiteral(LIMNEX_APP_PATH),
        QStringList { QStringLiteral("--enable-remote-scripting"), project }, home.environment(), 900, printed);
    window = app->waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "), kComputeTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << output();
    const qint64 windowMs = clock.elapsed();
    ASSERT_TRUE(app->waitWhileWindow(QStringLiteral("^Tavrel Limnex$"), kComputeTimeoutMs)) << "the splash went";
    ASSERT_TRUE(
        waitUntil([] { return postScript("qvx.project.isOpen()") == QStringLiteral("true"); }, kComputeTimeoutMs))
        << output();
    const qint64 answerMs = clock.elapsed();
    parkPointer();
    // Without a window manager the restored window comes back below its old place, its foot off the screen, where
    // a grab cannot reach: it goes back where the first run had it.
    xdotool({ QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0") });
    // The 3D view alone, as it was saved: the plane and the band along the stroke's path.
    DrivenApplication::press(window, QStringLiteral("F2"));
    const QRect band = strokeBand();
    double along = 0;
    double fromPainted = 1;
    const bool shown = waitUntil(
        [&] {
            QThread::sleep(1);
            if (!grab(window, shot("reopened.png")))
                return false;
            along = changedAlongPath(shot("before.png"), shot("reopened.png"), from, to, radius);
            fromPainted = rmse(shot("painted.png"), shot("reopened.png"), band);
            return along >= 0.8 && fromPainted < 0.02;
        },
        kComputeTimeoutMs);
    std::cout << "the painted project reopened: its window after " << windowMs << " ms, a script answered after "
              << answerMs << " ms, the stroke shown after " << clock.elapsed() << " ms" << std::endl;
    EXPECT_TRUE(shown) << "changed along " << along << " of the path, " << fromPainted << " RMSE from the painted band";
    const QImage reopened(shot("reopened.png"));
    EXPECT_NE(reopened.pixel(views.center() + QPoint(0, 6 * radius)), reopened.pixel(views.topLeft() + QPoint(8, 8)))
        << "the plane fills the middle";

    // The export holds the stroke: its base colour has a band of other texels across the middle.
    const QString out = home.root.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QJsonObject maps = answerOf(
        postScript(
            QStringLiteral("qvx.mapexport.exportDocumentMaps('export-preset-generator://doc-channel-normal-no-alpha', "
                           "%1, 'png', {}, [])")
                .arg(quoted(out))
                .toUtf8(),
            kComputeTimeoutMs))
                                 .toObject();
    QString baseColour;
    for (const QJsonValue& set : maps) {
        const QJsonObject written = set.toObject();
        for (auto map = written.begin(); map != written.end(); ++map)
            if (map.value().toString().contains(QStringLiteral("Base"), Qt::CaseInsensitive))
                baseColour = map.value().toString();
    }
    ASSERT_FALSE(baseColour.isEmpty()) << QJsonDocument(maps).toJson().toStdString();
    const QImage exported = QImage(baseColour).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(exported.isNull());
    const QRgb corner = exported.pixel(1, 1);
    int other = 0;
    for (int y = 0; y < exported.height(); ++y)
        for (int x = 0; x < exported.width(); ++x)
            other += differs(exported.pixel(x, y), corner) ? 1 : 0;
    EXPECT_GT(other, exported.width() * exported.height() / 400)
        << "texels of the stroke in " << baseColour.toStdString();
    quit();
}
