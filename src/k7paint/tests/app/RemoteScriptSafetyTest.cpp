// A careless remote script cannot take the user's work down: one that never ends is stopped at its time limit
// and answered, one that moves the scripting server while that server runs it is answered; in both the
// application goes on serving scripts, and Ctrl+S still saves the project.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/RemoteScripting.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace Qvx::apptest;

namespace {

const char kBoxMesh[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf";

class RemoteScriptSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (xvfb-run)";
        if (!QFileInfo::exists(QString::fromLatin1(kBoxMesh)))
            GTEST_SKIP() << "assimp-testmodels is not installed";
        ASSERT_TRUE(QDir().mkpath(home.root.filePath(QStringLiteral("out"))));
        // Short, so that the stopped script shows well inside the test's time.
        QSettings(settingsFile(home.config()), QSettings::IniFormat)
            .setValue(QStringLiteral("Scripting/scriptTimeLimit"), 2);
        ASSERT_TRUE(waitForRemoteScriptingPort());
        app = std::make_unique<DrivenApplication>(QStringLiteral(LIMNEX_APP_PATH),
            QStringList { QStringLiteral("--disable-version-checking"), QStringLiteral("--enable-remote-scripting"),
                QStringLiteral("--mesh"), QString::fromLatin1(kBoxMesh), project() },
            home.environment(), 300, home.root.filePath(QStringLiteral("printed.txt")));
        ASSERT_TRUE(waitUntil([&] { return postScript("qvx.project.isOpen()") == "true" || !app->running(); }, 180000));
        ASSERT_TRUE(app->running()) << printed().toStdString();
        window = app->waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+ - "));
        ASSERT_FALSE(window.isEmpty());
    }

    QString project() const { return home.root.filePath(QStringLiteral("out/model.tlp")); }
    QString printed() const
    {
        QFile file(home.root.filePath(QStringLiteral("printed.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).right(4000) : QString();
    }

    // Ctrl+S in the main window writes the project at its command-line path.
    void expectCtrlSSaves()
    {
        ASSERT_FALSE(QFileInfo::exists(project())) << "nothing was saved before";
        EXPECT_TRUE(app->pressUntil(window, QStringLiteral("ctrl+s"), [&] { return QFileInfo(project()).size() > 0; }))
            << home.log().right(3000).toStdString();
        EXPECT_TRUE(app->running());
    }

    PrivateHome home;
    std::unique_ptr<DrivenApplication> app;
    QString window;
};

} // namespace

TEST_F(RemoteScriptSafety, AScriptThatNeverEndsIsStoppedAtItsTimeLimit)
{
    EXPECT_EQ(postScriptTo(remoteScriptingPort(), "while(true){}", 60000).toStdString(),
        R"({"error":{"description":"The script ran longer than its time limit of 2 s and was stopped.","line":0}})");
    EXPECT_TRUE(home.log().contains(QStringLiteral(
        "The script starting with 'while(true){}' ran longer than its time limit of 2 s and was stopped.")))
        << home.log().right(3000).toStdString();
    EXPECT_EQ(postScript("1+1"), "2") << "the next script runs";
    expectCtrlSSaves();
}

TEST_F(RemoteScriptSafety, AScriptThatMovesTheServerRunningItIsAnswered)
{
    // Another port nobody listens on, drawn as the program's own is.
    const int moved = [] {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? int(probe.serverPort()) : remoteScriptingPort() + 1;
    }();
    EXPECT_EQ(postScriptTo(remoteScriptingPort(), "jsonServerPort = " + QByteArray::number(moved), 10000),
        QString::number(moved));
    ASSERT_TRUE(app->running()) << printed().toStdString();
    EXPECT_EQ(postScriptTo(moved, "qvx.project.isOpen()", 10000), "true") << "the new server answers";
    EXPECT_EQ(postScript("1+1", 3000), "") << "the old one listens no more";
    expectCtrlSSaves();
}
