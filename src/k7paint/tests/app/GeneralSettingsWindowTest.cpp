// The General page's stored values reach the running application: the camera's rotation speed and the interface
// language.
#include "k7paint/tests/CubeObjFixture.h"
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <gtest/gtest.h>
#include <iostream>

namespace Qvx::apptest {
namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One run of the application on the two-quad mesh with the given preferences: the menu bar's grab and how many
// pixels of the 3D view one camera-rotation drag changed.
struct RunSeen
{
    QString menuBar;
    double turned = 0;
};

class GeneralSettingsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
        display = std::make_unique<PrivateDisplay>();
        ASSERT_TRUE(display->isRunning()) << "Xvfb did not start";
    }

    void run(PrivateHome& home, double rotationSpeed, const QString& language, RunSeen& result)
    {
        ASSERT_TRUE(QDir().mkpath(home.home()));
        const QString mesh = home.home() + QStringLiteral("/cube.obj");
        // Named, so that the importer has an object to hang the mesh on.
        ASSERT_TRUE(
            writeFile(mesh, QByteArray(test::kCubeObj).replace("mtllib cube.mtl\n", "mtllib cube.mtl\no Cube\n")));
        ASSERT_TRUE(writeFile(home.home() + QStringLiteral("/cube.mtl"), test::kCubeMtl));
        {
            QSettings settings(settingsFile(home.config()), QSettings::IniFormat);
            settings.setValue(QStringLiteral("General/ROTATION_SPEED"), rotationSpeed);
            settings.setValue(QStringLiteral("General/UI_LANGUAGE"), language);
        }
        const auto shot = [&home](const char* name) { return home.root.filePath(QString::fromLatin1(name)); };
        DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH), QStringList { QStringLiteral("--mesh"), mesh },
            home.environment(), 300, home.root.filePath(QStringLiteral("output.txt")));
        const QString window = app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^Tavrel Limnex$")));
        parkPointer();

        // The 3D view alone (F2): what changed between the two layouts is where the views are.
        ASSERT_TRUE(settledGrab(window, shot("split.png"), 120000));
        DrivenApplication::press(window, QStringLiteral("F2"));
        ASSERT_TRUE(settledGrab(window, shot("before.png")));
        const QRect views = changedRegion(shot("split.png"), shot("before.png"));
        ASSERT_GT(views.width(), 200);
        result.menuBar = shot("menubar.png");
        ASSERT_TRUE(QImage(shot("before.png")).copy(0, 0, 600, 24).save(result.menuBar));

        // The camera's binding: Alt and a left drag, a short one across the middle.
        const QPoint start = windowOrigin(window) + views.center();
        xdotool({ QStringLiteral("keydown"), QStringLiteral("alt") });
        dragAcross(start, start + QPoint(views.width() / 24, 0));
        xdotool({ QStringLiteral("keyup"), QStringLiteral("alt") });
        parkPointer();
        ASSERT_TRUE(settledGrab(window, shot("turned.png")));
        result.turned = differingPixels(shot("before.png"), shot("turned.png"), views);

        const QString log = home.log();
        EXPECT_FALSE(log.contains(QStringLiteral("[ ERR]"))) << log.toStdString();
        // Qt warns of a connection made with a missing sender, receiver or signal: a setting that reaches no one.
        EXPECT_FALSE(log.contains(QStringLiteral("QObject::connect"))) << log.toStdString();
        if (HasFailure()) {
            home.root.setAutoRemove(false);
            std::cerr << "grabs kept in " << home.root.path().toStdString() << std::endl;
        }
    }

    std::unique_ptr<PrivateDisplay> display;
};

TEST_F(GeneralSettingsWindow, AFasterRotationTurnsFurtherAndFrenchMenusShow)
{
    PrivateHome slowHome;
    RunSeen slow;
    run(slowHome, 2.0, QStringLiteral("en"), slow);
    ASSERT_FALSE(HasFailure());
    PrivateHome fastHome;
    RunSeen fast;
    run(fastHome, 8.0, QStringLiteral("fr"), fast);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(slow.turned, 0) << "the drag turns the camera";
    EXPECT_GT(fast.turned, slow.turned) << "the same drag turns further at speed 8";
    EXPECT_GT(differingPixels(slow.menuBar, fast.menuBar), 0) << "the French menu titles";
}

} // namespace
} // namespace Qvx::apptest
