// The sphere previews in the running application: a project made on the command line from a cube, the Properties
// dock's header shows the edited tool's material as a lit sphere. ImageMagick's `import` grabs the window once
// it has settled, and PIL (data/find_sphere_disc.py) finds the sphere's disc, opaque and shaded, on the docks'
// side of it. The run logs no error.
#include "k7paint/tests/CubeObjFixture.h"
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace Qvx::apptest;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the disc finder says of the grab, left of `left` ignored; its exit code in `code`.
QJsonObject findDiscs(const QString& grab, int left, int* code)
{
    QProcess finder;
    finder.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/tests/app/data/find_sphere_disc.py"), grab,
            QString::number(left) });
    finder.waitForFinished(120000);
    *code = finder.exitStatus() == QProcess::NormalExit ? finder.exitCode() : -1;
    return QJsonDocument::fromJson(finder.readAllStandardOutput()).object();
}

} // namespace

TEST(SpherePreviewWindow, ThePropertiesHeaderShowsTheEditedToolsMaterialAsALitSphere)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool and import";
    // Nothing else on the display covers the docks.
    PrivateDisplay display;
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    PrivateHome home;
    ASSERT_TRUE(QDir().mkpath(home.home()));
    const QString mesh = home.home() + QStringLiteral("/cube.obj");
    // Named as an object, so that the reader has one to attach the meshes to and logs no error.
    ASSERT_TRUE(
        writeFile(mesh, QByteArray(Qvx::test::kCubeObj).replace("mtllib cube.mtl\n", "mtllib cube.mtl\no Cube\n")));
    ASSERT_TRUE(writeFile(home.home() + QStringLiteral("/cube.mtl"), Qvx::test::kCubeMtl));
    const QString printed = home.root.filePath(QStringLiteral("output.txt"));
    DrivenApplication app(
        QStringLiteral(LIMNEX_APP_PATH), { QStringLiteral("--mesh"), mesh }, home.environment(), 300, printed);
    const auto output = [&printed] {
        QFile file(printed);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    const QString window = app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
    ASSERT_FALSE(window.isEmpty()) << output();
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^Tavrel Limnex$")));
    // The pointer off the views: the brush outline follows it.
    parkPointer();

    const QString grabbed = home.root.filePath(QStringLiteral("window.png"));
    ASSERT_TRUE(settledGrab(window, grabbed, 180000)) << "the window never settled";
    const int width = QImage(grabbed).width();
    ASSERT_GT(width, 0);
    // The header's preview has an engine of its own, which a busy machine can keep seconds late: grabs until the
    // disc shows on the docks' side, the window's right half.
    int code = -1;
    QJsonObject found;
    const bool shown = waitUntil(
        [&] {
            found = findDiscs(grabbed, width / 2, &code);
            if (code == 0)
                return true;
            QThread::sleep(2);
            grab(window, grabbed);
            return false;
        },
        120000);
    EXPECT_TRUE(shown) << QJsonDocument(found).toJson().toStdString();
    const QJsonArray discs = found.value(QStringLiteral("discs")).toArray();
    ASSERT_FALSE(discs.isEmpty());
    const QJsonObject disc = discs.first().toObject();
    // Inside the preview zone's 120 pixels.
    EXPECT_LE(disc.value(QStringLiteral("height")).toInt(), 120);

    DrivenApplication::press(window, QStringLiteral("ctrl+q"));
    waitUntil([&] { return !app.running() || !app.windows(QStringLiteral("^Tavrel Limnex$")).isEmpty(); }, 30000);
    if (app.running()) {
        const QString box = app.windows(QStringLiteral("^Tavrel Limnex$")).value(0);
        ASSERT_FALSE(box.isEmpty());
        // "Save" has the focus; "Discard" is next.
        DrivenApplication::press(box, QStringLiteral("Tab"));
        DrivenApplication::press(box, QStringLiteral("space"));
    }
    ASSERT_TRUE(waitUntil([&] { return !app.running(); }, 60000));
    EXPECT_EQ(app.process.exitCode(), 0) << output();
    const QString log = home.log();
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("[DBG ERROR]")) || log.contains(QStringLiteral("[ ERR]")))
        << log.toStdString();
    if (HasFailure()) {
        home.root.setAutoRemove(false);
        std::cerr << "grabs kept in " << home.root.path().toStdString() << std::endl;
    }
}
