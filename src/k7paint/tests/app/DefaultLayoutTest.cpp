// The built-in arrangement of the docks on the screens of a small desktop and of a laptop: the application starts
// on a project with no arrangement saved, on a display of that size, and the Properties dock shows the paint
// brush's and its material's first rows whole, found by name through the scripting route, with no scrolling.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/WindowGrabs.h"

#include <QRect>
#include <QSize>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace Qvx::apptest;

const char kBoxMesh[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf";

struct LayoutCase
{
    QSize screen;
    // The rows that show whole inside the Properties dock's scrolled column, by their names.
    std::vector<const char*> rows;
};

std::string describe(const QSize& size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

} // namespace

TEST(DefaultLayout, ThePropertiesDockShowsTheBrushAndMaterialRowsWithoutScrolling)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for Xvfb";
    // At 1280 x 800 the column is 200 pixels shorter: the brush's rows show, the material's need the scroll bar.
    const LayoutCase cases[] = {
        { QSize(1600, 1000), { "Size", "Flow", "Spacing", "Base Color", "Metallic", "Roughness" } },
        { QSize(1280, 800), { "Size", "Flow", "Spacing" } },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(describe(c.screen));
        PrivateDisplay display(c.screen);
        ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
        PrivateHome home;
        KeepGrabsOnFailure keep { home.root };
        ASSERT_TRUE(waitForRemoteScriptingPort());
        DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH),
            { QStringLiteral("--enable-remote-scripting"), QStringLiteral("--mesh"), QString::fromLatin1(kBoxMesh) },
            home.environment(), 240);
        const QString window = app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
        ASSERT_FALSE(window.isEmpty()) << home.log().toStdString();

        // The paint tool's page: the material's rows come once the project's stack is edited.
        const QRect dock = waitForShown(QStringLiteral("Tool"));
        ASSERT_FALSE(dock.isNull()) << "the Properties dock shows";
        EXPECT_TRUE(QRect(QPoint(0, 0), c.screen).contains(dock)) << describe(dock);
        const QRect column = waitForShown(QStringLiteral("ToolView"), QStringLiteral("qt_scrollarea_viewport"));
        ASSERT_FALSE(column.isNull()) << "the brush's page shows";
        EXPECT_TRUE(dock.contains(column)) << describe(column) << " in " << describe(dock);
        for (const char* name : c.rows) {
            QRect row;
            EXPECT_TRUE(waitUntil(
                [&] {
                    row = shownGeometry(QStringLiteral("ToolView"), QLatin1String(name));
                    return !row.isNull() && column.contains(row);
                },
                60000))
                << name << " at " << describe(row) << " in the column " << describe(column);
        }
        grab(window, home.root.filePath(QStringLiteral("window.png")));
    }
}
