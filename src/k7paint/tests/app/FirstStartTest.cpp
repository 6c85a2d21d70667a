// The first start of the application in a new home: the welcome screen greets the user once the window is up,
// and what the user chose in it is in the settings afterwards.
#include "k7paint/tests/app/AppProcess.h"

#include <gtest/gtest.h>

namespace {

using namespace Qvx::apptest;

TEST(TavrelLimnex, TheFirstStartShowsTheWelcomeScreenAndStoresTheChoice)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateHome home(true);
    DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH), {}, home.environment(), 120);
    const auto output = [&app] { return QString::fromLocal8Bit(app.process.readAll()).toStdString(); };
    const QString welcome = app.waitForWindow(QStringLiteral("^Welcome to Tavrel Limnex$"));
    ASSERT_FALSE(welcome.isEmpty()) << output();
    EXPECT_FALSE(app.windows(QStringLiteral("^Tavrel Limnex [0-9.]+$")).isEmpty()) << "over the main window";
    // Escape closes it as Close does; the box stays unticked.
    DrivenApplication::press(welcome, QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^Welcome to Tavrel Limnex$")));
    EXPECT_TRUE(waitUntil(
        [&home] {
            return settingOf(home.config(), QStringLiteral("WelcomeScreen"), QStringLiteral("dontDisplay"))
                == QStringLiteral("false");
        },
        10000));

    const QString window = app.windows(QStringLiteral("^Tavrel Limnex [0-9.]+$")).value(0);
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+q"), [&app] { return !app.running(); }));
    EXPECT_EQ(app.process.exitCode(), 0) << output();
    EXPECT_FALSE(home.log().contains(QStringLiteral("[ ERR]"))) << home.log().toStdString();
}

} // namespace
