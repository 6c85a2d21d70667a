// A run with the developer tools: the data explorers and the resources list are made with the window and
// leave with it, and the application still ends cleanly from the keyboard.
#include "k7paint/tests/app/AppProcess.h"

#include <gtest/gtest.h>

namespace {

using namespace Qvx::apptest;

TEST(TavrelLimnex, ADebugRunBuildsTheDeveloperToolsAndEndsCleanly)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateHome home;
    DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH), { QStringLiteral("--debug") }, home.environment(), 120);
    const auto output = [&app] { return QString::fromLocal8Bit(app.process.readAll()).toStdString(); };
    const QString window = app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+$"));
    ASSERT_FALSE(window.isEmpty()) << output();
    // The graphics check runs once the main loop has started, after every start-up step.
    ASSERT_TRUE(waitUntil([&home] { return home.log().contains(QStringLiteral("Disabled TDR")); }, 60000)) << output();
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+q"), [&app] { return !app.running(); }));
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0) << output();
    const QString log = home.log();
    EXPECT_FALSE(log.contains(QStringLiteral("[ ERR]"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Dock widget name already taken"))) << log.toStdString();
}

} // namespace
