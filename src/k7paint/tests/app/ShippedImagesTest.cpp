// A start of the application with a project shows every dock, and none of the images its style and code name
// is missing: the log holds no "Cannot open file" warning of the image readers.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/RemoteScripting.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qvx::apptest;

TEST(ShippedImages, AStartWithAProjectLogsNoMissingImage)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    const QString mesh = QStringLiteral("/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf");
    if (!QFileInfo::exists(mesh))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    PrivateHome home;
    ASSERT_TRUE(waitForRemoteScriptingPort());
    {
        DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH),
            { QStringLiteral("--disable-version-checking"), QStringLiteral("--enable-remote-scripting"),
                QStringLiteral("--mesh"), mesh, home.root.filePath(QStringLiteral("box.tlp")) },
            home.environment(), 300, home.root.filePath(QStringLiteral("printed.txt")));
        ASSERT_TRUE(waitUntil([&] { return postScript("qvx.project.isOpen()") == "true" || !app.running(); }, 180000));
        ASSERT_FALSE(app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - ")).isEmpty());
        // The window has been drawn once the application answers again after it showed.
        EXPECT_EQ(postScript("1+1"), "2");
        postScript("qvx_.coreApp.requestApplicationStop()", 3000);
        ASSERT_TRUE(app.process.waitForFinished(60000));
    }
    const QString log = home.log();
    ASSERT_FALSE(log.isEmpty());
    QStringList missing;
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("Cannot open file")))
            missing << line;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
