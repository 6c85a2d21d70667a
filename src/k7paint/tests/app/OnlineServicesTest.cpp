#include "k7paint/tests/app/AppProcess.h"
#include "testsupport/src/OnlineMock.h"

#include <gtest/gtest.h>

using namespace Qvx::apptest;
using Qvx::test::OnlineMock;

// With the default settings no service has an address: a whole run of the application sends no request,
// even with a web service listening on this machine, and sets up its network access without an error.
TEST(TavrelLimnexOnline, ARunWithTheDefaultSettingsAsksNoWebServiceAnything)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    OnlineMock mock;
    ASSERT_NE(mock.port(), 0);
    PrivateHome home;
    ApplicationProcess app;
    app.setProcessEnvironment(home.environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    // A test run stops by itself once its window has shown.
    app.start(
        QStringLiteral("timeout"), { QStringLiteral("60"), QStringLiteral(LIMNEX_APP_PATH), QStringLiteral("--test") });
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(app.waitForFinished(70000));
    const QString output = QString::fromLocal8Bit(app.readAll());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString();

    EXPECT_TRUE(mock.requests().empty());
    const QString log = home.log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("[ ERR]"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("DBG ERROR"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("NetUtils"))) << log.toStdString();
}
