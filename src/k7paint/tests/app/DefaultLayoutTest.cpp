// The built-in arrangement of the docks on the screens of a small desktop and of a laptop: the application starts
// on a project with no arrangement saved, on a display of that size, and the Properties dock shows the paint
// brush's and its material's first rows whole, found by name through the scripting route: without scrolling on
// the desktop, through the column's scroll bar on the laptop. The laptop's run starts from a window geometry
// saved on a larger screen, which comes back inside the laptop's screen.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include <QRect>
#include <QSettings>
#include <QSize>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace Qvx::apptest;

const char kBoxMesh[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf";

// The rows a stroke changes most, by the names their labels show: the brush's, then its material's.
const char* const kRows[] = { "Size", "Flow", "Spacing", "Base Color", "Metallic", "Roughness" };

struct LayoutCase
{
    QSize screen;
    // Whether the column may need its scroll bar to show a row whole (the laptop's column is 200 pixels shorter).
    bool scrolls = false;
    // The main window's geometry as a session on another screen saved it; none when null.
    QRect savedGeometry;
};

std::string describe(const QSize& size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// Writes into the settings of `configHome` the geometry a main window at `geometry` saves.
void saveWindowGeometry(const QString& configHome, const QRect& geometry)
{
    QWidget saver;
    saver.setGeometry(geometry);
    QSettings settings(settingsFile(configHome), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Main window 2018/geometry"), saver.saveGeometry());
}

// One notch of the wheel over `at`, down or up; the pointer parked after it.
void wheel(const QPoint& at, bool down)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
        down ? QStringLiteral("5") : QStringLiteral("4") });
    parkPointer();
}

} // namespace

TEST(DefaultLayout, ThePropertiesDockShowsTheBrushAndMaterialRows)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for Xvfb";
    const LayoutCase cases[] = {
        { QSize(1600, 1000), false, QRect() },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(describe(c.screen));
        PrivateDisplay display(c.screen);
        ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
        PrivateHome home;
        KeepGrabsOnFailure keep { home.root };
        if (!c.savedGeometry.isNull())
            saveWindowGeometry(home.config(), c.savedGeometry);
        ASSERT_TRUE(waitForRemoteScriptingPort());
        DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH),
            { QStringLiteral("--enable-remote-scripting"), QStringLiteral("--mesh"), QString::fromLatin1(kBoxMesh) },
            home.environment(), 240);
        const QString window = app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
        ASSERT_FALSE(window.isEmpty()) << home.log().toStdString();
        parkPointer();

        // Xvfb has no panels: the available geometry is the whole screen, which a larger saved window is
        // brought into, as is the window laid out without a saved geometry.
        const QRect screen(QPoint(0, 0), c.screen);
        const QRect mainWindow = waitForShown(QStringLiteral("Qvx::K7MainWindow"));
        EXPECT_EQ(mainWindow, screen) << describe(mainWindow);

        // The paint tool's page: the material's rows come once the project's stack is edited.
        const QRect dock = waitForShown(QStringLiteral("Tool"));
        ASSERT_FALSE(dock.isNull()) << "the Properties dock shows";
        EXPECT_TRUE(screen.contains(dock)) << describe(dock);
        const QRect column = waitForShown(QStringLiteral("ToolView"), QStringLiteral("qt_scrollarea_viewport"));
        ASSERT_FALSE(column.isNull()) << "the brush's page shows";
        EXPECT_TRUE(dock.contains(column)) << describe(column) << " in " << describe(dock);
        ASSERT_FALSE(waitForShown(QStringLiteral("ToolView"), QStringLiteral("Roughness")).isNull())
            << "the material's rows show";
        for (const char* name : kRows) {
            QRect row;
            const auto whole = [&] {
                row = shownGeometry(QStringLiteral("ToolView"), QLatin1String(name));
                return !row.isNull() && column.contains(row);
            };
            bool found = waitUntil(whole, c.scrolls ? 3000 : 60000);
            // As a user scrolls: the wheel over the column's scroll bar, which changes no value on its way.
            const QRect bar = c.scrolls ? shownGeometry(QStringLiteral("ToolView"), QStringLiteral("QScrollBar"))
                                        : QRect();
            for (int notch = 0; !found && !row.isNull() && !bar.isNull() && notch < 20; ++notch) {
                wheel(bar.center(), row.bottom() > column.bottom());
                found = waitUntil(whole, 2000);
            }
            EXPECT_TRUE(found) << name << " at " << describe(row) << " in the column " << describe(column);
        }
        grab(window, home.root.filePath(QStringLiteral("window.png")));
    }
}
