// A user's round with projects on the real window, from the keyboard only: a new project from a mesh, the
// question before closing it unsaved, a save, a close and a reopening; a test run opening the saved project from
// the command line; then what outside readers find in the file and the settings. Saving where the command line's
// path cannot be written.
#include "k7paint/tests/CubeObjFixture.h"
#include "k7paint/tests/app/AppProcess.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace Qvx::apptest;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Project 1's reader of the container, with h5py.
QJsonObject inspectProject(const QStringList& arguments)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7applicationstate/tests/data/inspect_project.py"),
            QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data") }
            + arguments);
    reader.waitForFinished(30000);
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// The cube fixture with its materials in the home folder: the mesh's path, empty when it cannot be written.
QString writeCube(const PrivateHome& home)
{
    const QString mesh = home.home() + QStringLiteral("/cube.obj");
    const bool written = QDir().mkpath(home.home()) && writeFile(mesh, Qvx::test::kCubeObj)
        && writeFile(home.home() + QStringLiteral("/cube.mtl"), Qvx::test::kCubeMtl);
    return written ? mesh : QString();
}

int assimpCount(const QString& report, const QString& what)
{
    const QRegularExpressionMatch match = QRegularExpression(what + QStringLiteral(R"(:\s+(\d+))")).match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

TEST(TavrelLimnex, AProjectIsMadeSavedClosedAndReopenedFromTheKeyboard)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateHome home;
    const QString mesh = writeCube(home);
    ASSERT_FALSE(mesh.isEmpty());
    const QString saved = home.home() + QStringLiteral("/made.tlp");

    DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH), {}, home.environment(), 240);
    const auto output = [&app] { return QString::fromLocal8Bit(app.process.readAll()).toStdString(); };
    // The main window's title: the application's name and version, then " - " and the project's name.
    const QString mainTitle = QStringLiteral("^Tavrel Limnex [0-9.]+");
    const QString box = QStringLiteral("^Tavrel Limnex$");
    const auto shows = [&app](const QString& title) { return [&app, title] { return !app.windows(title).isEmpty(); }; };
    const QString window = app.waitForWindow(mainTitle + QStringLiteral("$"));
    ASSERT_FALSE(window.isEmpty()) << output();
    // The splash has the boxes' title: past it.
    ASSERT_TRUE(app.waitWhileWindow(box));

    // New...: the mesh through the chooser of the dialog's first button, then OK.
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+n"), shows(QStringLiteral("^New project$")))) << output();
    const QString newDialog = app.windows(QStringLiteral("^New project$")).value(0);
    DrivenApplication::press(newDialog, QStringLiteral("space"));
    const QString chooser = app.waitForWindow(QStringLiteral("^Open File$"));
    ASSERT_FALSE(chooser.isEmpty()) << "the focus starts on the mesh file's button";
    DrivenApplication::type(chooser, mesh);
    DrivenApplication::press(chooser, QStringLiteral("Return"));
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^Open File$")));
    // Off the button, Return is the dialog's OK.
    DrivenApplication::press(newDialog, QStringLiteral("Tab"));
    DrivenApplication::press(newDialog, QStringLiteral("Return"));
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^New project$")));
    ASSERT_FALSE(app.waitForWindow(mainTitle + QStringLiteral(" - Untitled$")).isEmpty());

    // Close on the new, unsaved project asks first; Escape keeps it.
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+w"), shows(box)));
    DrivenApplication::press(app.windows(box).value(0), QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitWhileWindow(box));
    EXPECT_FALSE(app.windows(mainTitle + QStringLiteral(" - Untitled$")).isEmpty()) << "the project stays open";

    // Save asks where; a name without suffix gets ".tlp".
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+s"), shows(QStringLiteral("^Save project$"))));
    const QString saveDialog = app.windows(QStringLiteral("^Save project$")).value(0);
    DrivenApplication::type(saveDialog, home.home() + QStringLiteral("/made"));
    DrivenApplication::press(saveDialog, QStringLiteral("Return"));
    ASSERT_FALSE(app.waitForWindow(mainTitle + QStringLiteral(" - made$")).isEmpty()) << output();
    EXPECT_TRUE(waitUntil(
        [&home] { return home.log().contains(QStringLiteral("<Project management> Save successfull")); }, 30000))
        << home.log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_FALSE(QFileInfo::exists(home.home() + QStringLiteral("/made")));

    // Saved, it closes without a question.
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+w"), shows(mainTitle + QStringLiteral("$"))));
    EXPECT_TRUE(app.windows(box).isEmpty());

    // Open... reads it back; the title names it.
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+o"), shows(QStringLiteral("^Open project$"))));
    const QString openDialog = app.windows(QStringLiteral("^Open project$")).value(0);
    DrivenApplication::type(openDialog, saved);
    DrivenApplication::press(openDialog, QStringLiteral("Return"));
    EXPECT_FALSE(app.waitForWindow(mainTitle + QStringLiteral(" - made$")).isEmpty());

    // Unmodified since it was opened: Quit asks nothing.
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+q"), [&app] { return !app.running(); }));
    app.process.waitForFinished(30000);
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0) << output(); // 124 would be timeout's

    // A test run given the saved project opens it, shows it in the title and ends by itself; no panel of a
    // tool's sources, of the tool or of the mask effects has logged an error.
    {
        DrivenApplication run(
            QStringLiteral(LIMNEX_APP_PATH), { QStringLiteral("--test"), saved }, home.environment(), 90);
        EXPECT_FALSE(run.waitForWindow(mainTitle + QStringLiteral(" - made$")).isEmpty());
        EXPECT_TRUE(run.process.waitForFinished(60000));
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process.exitCode(), 0) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    }
    const QString log = home.log();
    EXPECT_FALSE(log.contains(QStringLiteral("[ ERR] <Project management>"))) << log.toStdString();
    for (const char* panel : { "Source params view", "Material parameters view", "Material mode parameters view",
             "Effect Tavrel View", "Tool view", "Particle Parameters View", "Generator view",
             "Effect Select Color View", "Compare Mask View" })
        EXPECT_FALSE(log.contains(QStringLiteral("[DBG ERROR][%1]").arg(QLatin1String(panel)))) << log.toStdString();
    EXPECT_EQ(
        settingOf(home.config(), QStringLiteral("project_management"), QStringLiteral("recent_files_list")), saved);

    const QJsonObject datasets
        = inspectProject({ QStringLiteral("inspect"), saved }).value(QStringLiteral("datasets")).toObject();
    EXPECT_TRUE(datasets.contains(QStringLiteral("resources.toc")));
    EXPECT_TRUE(datasets.contains(QStringLiteral("paint/scene.assbin")));
    for (auto it = datasets.begin(); it != datasets.end(); ++it)
        EXPECT_TRUE(it.value().toObject().value(QStringLiteral("checksum_ok")).toBool()) << it.key().toStdString();
    const QString assbin = home.root.filePath(QStringLiteral("scene.assbin"));
    inspectProject({ QStringLiteral("extract"), saved, QStringLiteral("paint/scene.assbin"), assbin });
    const QString report
        = runTool(QStringLiteral("assimp"), { QStringLiteral("info"), assbin, QStringLiteral("--raw") });
    EXPECT_EQ(assimpCount(report, QStringLiteral("Meshes")), 2) << "one per material of the fixture\n"
                                                                << report.toStdString();
}

// Saving when the path the command line gave cannot be written (a folder not even root can write in): Ctrl+S
// fails with a box that says why and offers Save As, whose dialog saves elsewhere, and the log names the errors
// (Save As itself asking whatever the command line said is tested on the real window in ProjectManagementTest).
TEST(TavrelLimnex, AFailedSaveToAnUnwritablePathSaysWhyAndOffersSaveAs)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateHome home;
    const QString mesh = writeCube(home);
    ASSERT_FALSE(mesh.isEmpty());
    const QString unwritable = QStringLiteral("/sys/devices/system/cpu/limnex-new.tlp");

    DrivenApplication app(
        QStringLiteral(LIMNEX_APP_PATH), { QStringLiteral("--mesh"), mesh, unwritable }, home.environment(), 240);
    const auto output = [&app] { return QString::fromLocal8Bit(app.process.readAll()).toStdString(); };
    const QString mainTitle = QStringLiteral("^Tavrel Limnex [0-9.]+");
    const QString box = QStringLiteral("^Tavrel Limnex$");
    const QString saveDialog = QStringLiteral("^Save project$");
    const auto shows = [&app](const QString& title) { return [&app, title] { return !app.windows(title).isEmpty(); }; };
    const QString window = app.waitForWindow(mainTitle + QStringLiteral(" - Untitled$"));
    ASSERT_FALSE(window.isEmpty()) << output();
    ASSERT_TRUE(app.waitWhileWindow(box)) << "past the splash";

    // Ctrl+S goes to the command line's path without a dialog, fails, and says why in a box.
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+s"), shows(box))) << home.log().toStdString();
    EXPECT_TRUE(app.windows(saveDialog).isEmpty());
    const QString cause = QStringLiteral("[ ERR] <Project> can't create the lock file of '%1'").arg(unwritable);
    EXPECT_TRUE(waitUntil([&] { return home.log().contains(cause); }, 30000)) << home.log().toStdString();
    // Return is the box's "Save As...": the file dialog, and the project saved there.
    DrivenApplication::press(app.windows(box).value(0), QStringLiteral("Return"));
    const QString rescueDialog = app.waitForWindow(saveDialog);
    ASSERT_FALSE(rescueDialog.isEmpty()) << home.log().toStdString();
    DrivenApplication::type(rescueDialog, home.home() + QStringLiteral("/rescued"));
    DrivenApplication::press(rescueDialog, QStringLiteral("Return"));
    ASSERT_FALSE(app.waitForWindow(mainTitle + QStringLiteral(" - rescued$")).isEmpty()) << home.log().toStdString();
    EXPECT_TRUE(QFileInfo(home.home() + QStringLiteral("/rescued.tlp")).isFile());

    // On a loaded display without a window manager the keys sent after the two modal windows sometimes reach
    // nothing; the quit is not what this test is about, so a run that does not end on Ctrl+Q is ended here and
    // said so, and the log is checked all the same.
    if (app.pressUntil(window, QStringLiteral("ctrl+q"), [&app] { return !app.running(); })) {
        app.process.waitForFinished(30000);
        EXPECT_EQ(app.process.exitCode(), 0) << output();
    } else {
        std::cerr << "Ctrl+Q did not end the application; its windows: "
                  << app.windows(QStringLiteral(".")).join(QLatin1Char(' ')).toStdString() << std::endl;
        app.process.kill();
        app.process.waitForFinished(30000);
    }
    const QString log = home.log();
    EXPECT_EQ(log.count(QStringLiteral("<Project management> Save successfull")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("_Nested_exception"))) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}
