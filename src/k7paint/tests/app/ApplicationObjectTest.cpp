// The application object is the process's QApplication: this executable makes a QvxApplication instead of
// the shared test main's QApplication, and the failing cases run in a child (death tests).
#include "k7paint/src/CrashReportRequest.h"
#include "k7paint/src/DebugMenu.h"
#include "k7paint/src/QvxApplication.h"
#include "k7paint/tests/CubeObjFixture.h"
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/RemoteScripting.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace {

class Thrower : public QObject
{
public:
    enum Kind
    {
        Standard,
        Other,
    };
    explicit Thrower(Kind kind)
        : kind_(kind)
    {
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (kind_ == Standard)
            throw std::runtime_error("boom");
        throw 42;
    }

private:
    Kind kind_;
};

// Runs in the child: closes every box it meets, telling what it saw; the crash-report hook tells how many
// boxes were shown before the process ended.
int g_boxes = 0;
void closeBoxesAndReport()
{
    auto* closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++g_boxes;
            std::fprintf(stderr, "box name=%s title=%s text=%s\n", qPrintable(box->objectName()),
                qPrintable(box->windowTitle()), qPrintable(box->text()));
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer->start(20);
    Qvx::setCrashReportRequest([](const QString& reason) {
        std::fprintf(stderr, "crash report after %d box(es): %s\n", g_boxes, qPrintable(reason));
        std::fflush(stderr);
    });
}

[[noreturn]] void throwFromAnEventHandler(Thrower::Kind kind, const QString& name)
{
    closeBoxesAndReport();
    Thrower thrower(kind);
    thrower.setObjectName(name);
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::exec();
    std::fprintf(stderr, "the event loop went on\n");
    std::exit(0);
}

[[noreturn]] void throwOnAWorkerThread()
{
    closeBoxesAndReport();
    QThread worker;
    worker.setObjectName(QStringLiteral("Loading Thread"));
    worker.start();
    auto* thrower = new Thrower(Thrower::Standard);
    thrower->moveToThread(&worker);
    QCoreApplication::postEvent(thrower, new QEvent(QEvent::User));
    QCoreApplication::exec();
    std::exit(0);
}

// The Debug menu's "Unrecoverable error", triggered from the event loop as a click would.
[[noreturn]] void triggerUnrecoverableError()
{
    closeBoxesAndReport();
    Qvx::DebugMenu debug;
    for (QAction* action : debug.menu()->actions())
        if (action->text() == QStringLiteral("Unrecoverable error"))
            QTimer::singleShot(0, action, &QAction::trigger);
    QCoreApplication::exec();
    std::fprintf(stderr, "the event loop went on\n");
    std::exit(0);
}

} // namespace

TEST(QvxApplicationDeathTest, TheDebugMenusUnrecoverableErrorReachesTheCriticalBox)
{
    EXPECT_EXIT(triggerUnrecoverableError(), ::testing::ExitedWithCode(EXIT_FAILURE),
        "box name=k7paint_exception_error_message_box title=Tavrel Limnex critical error text=(.|\n)*Reason:\n"
        "Lorem ipsum dolor sit amet, paulo saperet partiendo mei ei\\.\n"
        "(.|\n)*crash report after 1 box\\(es\\)");
}

// "Crash" ends the process at once, as a crash does: no box, no tear-down.
TEST(QvxApplicationDeathTest, TheDebugMenusCrashEndsTheProcessAtOnce)
{
    EXPECT_EXIT(Qvx::DebugMenu().onCrash(), ::testing::KilledBySignal(SIGABRT), "");
}

TEST(QvxApplicationDeathTest, AStandardExceptionShowsTheBoxLogsAndEnds)
{
    EXPECT_EXIT(throwFromAnEventHandler(Thrower::Standard, QString()), ::testing::ExitedWithCode(EXIT_FAILURE),
        "box name=k7paint_exception_error_message_box title=Tavrel Limnex critical error text=Tavrel Limnex "
        "encountered an unexpected error and is now exiting, please restart Tavrel Limnex and send a crash "
        "report.\n\nReason:\nboom\n"
        "(.|\n)*\\[DBG ERROR\\]\\[Main\\]\"? Error boom sending event QEvent to object  \\(\\(anonymous "
        "namespace\\)::Thrower\\)"
        "(.|\n)*crash report after 1 box\\(es\\): Error boom sending event QEvent to object  \\(");
}

TEST(QvxApplicationDeathTest, AnythingElseLogsWithoutABox)
{
    EXPECT_EXIT(throwFromAnEventHandler(Thrower::Other, QStringLiteral("named")),
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "Error <unknown> sending event QEvent to object named \\(\\(anonymous namespace\\)::Thrower\\)"
        "(.|\n)*crash report after 0 box\\(es\\)");
}

TEST(QvxApplicationDeathTest, OffTheGuiThreadThereIsNoBox)
{
    EXPECT_EXIT(throwOnAWorkerThread(), ::testing::ExitedWithCode(EXIT_FAILURE),
        "Error boom sending event QEvent to object  (.|\n)*crash report after 0 box\\(es\\)");
}

TEST(QvxApplication, EventsWithoutExceptionsPassThrough)
{
    Thrower thrower(Thrower::Standard);
    // The base's answer comes back unchanged: true for a custom event, false for one nobody handles.
    QEvent custom(static_cast<QEvent::Type>(QEvent::User + 1));
    EXPECT_TRUE(QCoreApplication::sendEvent(&thrower, &custom));
    QEvent unhandled(QEvent::Enter);
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &unhandled));
    EXPECT_EQ(Qvx::detail::demangledTypeName(typeid(QPushButton).name()), QStringLiteral("QPushButton"));
}

namespace {

using namespace Qvx::apptest;

struct AppRun
{
    int exitCode = -1;
    QString output;
    int boxesSeen = 0;
};

// Starts the application and, while it runs, presses Return in any window titled "Tavrel Limnex", as a
// user closing the box would.
AppRun runApplication(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    ApplicationProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral("timeout"), QStringList { QStringLiteral("30"), program } + arguments);
    EXPECT_TRUE(app.waitForStarted());
    AppRun run;
    while (!app.waitForFinished(200)) {
        // Only the application's own windows: other tests may show boxes of the same title on this display.
        const QString pid = applicationPid(app.processId());
        if (pid.isEmpty())
            continue;
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), pid,
                QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Tavrel Limnex$") });
        search.waitForFinished(5000);
        const QStringList windows
            = QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (windows.isEmpty())
            continue;
        ++run.boxesSeen;
        // Sent to the window itself, not to whatever has the focus of the shared display. Qt may map helper
        // windows under the same title: a window that is gone by now only fails its press.
        for (const QString& window : windows)
            QProcess::execute(QStringLiteral("xdotool"),
                { QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("Return") });
    }
    // A press whose window closed before its release leaves the display's key down, and its auto-repeat then
    // answers the boxes of later tests on the same display: release it whatever happened.
    QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("keyup"), QStringLiteral("Return") });
    run.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    run.output = QString::fromLocal8Bit(app.readAll());
    return run;
}

AppRun runApplication(const QStringList& arguments)
{
    QTemporaryDir home(testFolderTemplate());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    usePrivateTemp(environment, home);
    return runApplication(QStringLiteral(LIMNEX_APP_PATH), arguments, environment);
}

// The application under a name of its own (a hard link, which the process list reports by its own name), so
// that instances other tests or other builds run on this machine do not count as a second instance; alone in its
// folder, without the OpenGL engine library that is looked for beside it.
// Instances are counted machine-wide by executable name: a name of this test run's own keeps another suite's
// copies, running at the same moment, out of the count.
QString uniqueProgramName(const QString& name)
{
    return name + QString::number(QCoreApplication::applicationPid());
}

QString linkedApplication(const QTemporaryDir& folder, const QString& name)
{
    const QString program = folder.filePath(name);
    if (::link(LIMNEX_APP_PATH, QFile::encodeName(program).constData()) == 0)
        return program;
    // A hard link needs the temporary folder on the build tree's mount (not so for a tmpfs /tmp or a bind
    // mounted tree): then the program is copied.
    if (!QFile::copy(QStringLiteral(LIMNEX_APP_PATH), program))
        return QString();
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return program;
}

// The names of the threads of process `pid` (each cut to 15 bytes by the system).
QStringList threadNames(const QString& pid)
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    return names;
}

const QStringList kWorkerThreads
    = { "Loading Thread", "GL Render Threa", "Preview Thread", "Material Sampli", "Resources crawl" };

// The cube of two materials ("Front" and "Side") written into the home; `mesh` is its OBJ file.
void writeCube(const PrivateHome& home, QString& mesh)
{
    mesh = home.root.filePath(QStringLiteral("cube.obj"));
    for (const auto& [path, text] : { std::pair<QString, const char*> { mesh, Qvx::test::kCubeObj },
             { home.root.filePath(QStringLiteral("cube.mtl")), Qvx::test::kCubeMtl } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
}

// Starts a test run of the application with remote scripting, once no other run holds the port.
void startWithRemoteScripting(QProcess& app, const PrivateHome& home, const QStringList& arguments = {})
{
    ASSERT_TRUE(waitForRemoteScriptingPort()) << "an earlier application keeps this program's remote-scripting port";
    app.setProcessEnvironment(home.environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral("timeout"),
        QStringList { QStringLiteral("60"), QStringLiteral(LIMNEX_APP_PATH), QStringLiteral("--test"),
            QStringLiteral("--enable-remote-scripting") }
            + arguments);
    ASSERT_TRUE(app.waitForStarted());
}

} // namespace

TEST(TavrelLimnex, ATestRunShowsTheWindowAndStopsByItself)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    QTemporaryDir home(testFolderTemplate());
    keepFirstRunDialogsAway(home.filePath(QStringLiteral("config")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    usePrivateTemp(environment, home);
    ApplicationProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(
        QStringLiteral("timeout"), { QStringLiteral("40"), QStringLiteral(LIMNEX_APP_PATH), QStringLiteral("--test") });
    ASSERT_TRUE(app.waitForStarted());
    bool found = false;
    while (!app.waitForFinished(500)) {
        const QString pid = applicationPid(app.processId());
        if (found || pid.isEmpty())
            continue;
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--pid"), pid, QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), QStringLiteral("^Tavrel Limnex") });
        search.waitForFinished(5000);
        found = !search.readAllStandardOutput().trimmed().isEmpty();
    }
    const QString output = QString::fromLocal8Bit(app.readAll());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString(); // 124 would be timeout's
    EXPECT_TRUE(found);

    QFile log(home.filePath(QStringLiteral("data/Quarvex/Tavrel Limnex/log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(lines.contains(QStringLiteral("[ ERR]"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("DBG ERROR"))) << lines.toStdString();
    const QString config = home.filePath(QStringLiteral("config"));
    EXPECT_TRUE(settingOf(config, QStringLiteral("Main%20window%202018"), QStringLiteral("geometry"))
                    .startsWith("@ByteArray("));
    EXPECT_TRUE(
        settingOf(config, QStringLiteral("Main%20window%202018"), QStringLiteral("state")).startsWith("@ByteArray("));
    EXPECT_TRUE(settingOf(config, QStringLiteral("Main%20window%202018"), QStringLiteral("stateIRay")).isEmpty());

    // The main window's state names its docks (in UTF-16, as QMainWindow stores object names): the paint
    // editor's display settings are among them.
    const QByteArray state = QSettings(settingsFile(config), QSettings::IniFormat)
                                 .value(QStringLiteral("Main window 2018/state"))
                                 .toByteArray();
    const QString dockName = QStringLiteral("displaySettings");
    QByteArray utf16;
    for (const QChar c : dockName)
        utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    EXPECT_TRUE(state.contains(utf16));
}

TEST(TavrelLimnex, TheCommandLineBoxesEndTheRunWithTheirExitCodes)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    // Once per process: in a repeated run (--gtest_repeat) the later rounds' children were seen to exit without
    // their boxes ever being found on the display the first round used; ctest runs this case on its own.
    static int rounds = 0;
    if (++rounds > 1)
        GTEST_SKIP() << "the application's boxes are checked in the first round only";
    const struct
    {
        QStringList arguments;
        int exitCode;
        bool box;
    } cases[] = {
        { { QStringLiteral("--help") }, 0, true },
        { { QStringLiteral("--version") }, 0, true },
        { { QStringLiteral("--frobnicate") }, 1, true },
        { { QStringLiteral("--mesh"), QStringLiteral("/nonexistent/box.obj") }, 1, true },
        { { QStringLiteral("--test-dependencies") }, 0, false },
    };
    for (const auto& c : cases) {
        const AppRun run = runApplication(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << "\n" << run.output.toStdString();
        EXPECT_EQ(run.boxesSeen > 0, c.box) << c.arguments.join(' ').toStdString();
        // None of them goes on to the rest of start-up.
        EXPECT_FALSE(run.output.contains(QStringLiteral("start-up checks passed"))) << run.output.toStdString();
    }
}

// The user's binding of a shortcut, written into the settings file by hand, is the key that works at the next
// start; the default key no longer does.
TEST(TavrelLimnex, AStoredShortcutReplacesTheDefaultKey)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateHome home;
    ASSERT_EQ(QProcess::execute(QStringLiteral("crudini"),
                  { QStringLiteral("--set"), settingsFile(home.config()), QStringLiteral("Shortcuts"),
                      QStringLiteral("QUIT"), QStringLiteral("Ctrl+Alt+Q") }),
        0);
    DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH), {}, home.environment(), 90);
    const auto output = [&app] { return QString::fromLocal8Bit(app.process.readAll()).toStdString(); };
    // Only the application's own main window, and only once the splash (the boxes' title) has gone: a key
    // pressed into the splash, or into another program's window of that name on a shared display, proves
    // nothing about the main window's shortcuts.
    const QString window = app.waitForWindow(QStringLiteral("^Tavrel Limnex [0-9.]+$"));
    ASSERT_FALSE(window.isEmpty()) << output();
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^Tavrel Limnex$")));
    // "New project" opening proves the window takes its shortcuts, so the keys below meet a ready window
    // rather than one still starting.
    ASSERT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+n"), [&app] {
        return !app.windows(QStringLiteral("^New project$")).isEmpty();
    })) << output();
    DrivenApplication::press(app.windows(QStringLiteral("^New project$")).value(0), QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^New project$")));

    DrivenApplication::press(window, QStringLiteral("ctrl+q"));
    EXPECT_FALSE(waitUntil([&app] { return !app.running(); }, 2000)) << "the default key no longer quits";
    DrivenApplication::press(window, QStringLiteral("ctrl+alt+q"));
    ASSERT_TRUE(waitUntil([&app] { return !app.running(); }, 20000)) << output();
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0) << output(); // 124 would be timeout's
}

// While a test run goes, its five worker threads exist; a lone start removes the application's leftovers in
// the temporary folder, and the log has the version and machine lines and no error.
TEST(TavrelLimnex, ATestRunMakesTheWorkerThreadsAndCleansLoneLeftovers)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    PrivateHome home;
    QTemporaryDir folder(testFolderTemplate());
    const QString program = linkedApplication(folder, uniqueProgramName(QStringLiteral("TavrelLimnexLone")));
    ASSERT_FALSE(program.isEmpty());
    const QProcessEnvironment environment = home.environment();
    ASSERT_TRUE(QDir(home.tmp()).mkpath(QStringLiteral("Tavrel Limnex x/inside")));
    ApplicationProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral("timeout"), { QStringLiteral("60"), program, QStringLiteral("--test") });
    ASSERT_TRUE(app.waitForStarted());
    QStringList seen;
    while (!app.waitForFinished(300)) {
        const QString pid = applicationPid(app.processId());
        if (!pid.isEmpty())
            for (const QString& name : threadNames(pid))
                if (kWorkerThreads.contains(name) && !seen.contains(name))
                    seen << name;
    }
    const QString output = QString::fromLocal8Bit(app.readAll());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
    seen.sort();
    QStringList expected = kWorkerThreads;
    expected.sort();
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(QFileInfo::exists(home.tmp() + QStringLiteral("/Tavrel Limnex x")));

    QFile log(home.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("softwareVersion:  \"0.1.0\""))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("osVersion:"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("ram:"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("[ ERR]"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("DBG ERROR"))) << lines.toStdString();
}

// Beside a second running instance the leftovers stay: they may be that instance's.
TEST(TavrelLimnex, LeftoversStayBesideASecondInstance)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    PrivateHome home;
    QTemporaryDir folder(testFolderTemplate());
    const QString program = linkedApplication(folder, uniqueProgramName(QStringLiteral("TavrelLimnexPair")));
    ASSERT_FALSE(program.isEmpty());
    const QProcessEnvironment environment = home.environment();
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, { QStringLiteral("--test") });
    ASSERT_TRUE(first.waitForStarted());
    // Past its own clean-up once its threads run.
    for (int i = 0; i < 150 && !threadNames(QString::number(first.processId())).contains("Loading Thread"); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(QDir(home.tmp()).mkpath(QStringLiteral("Tavrel Limnex x")));
    const AppRun second = runApplication(program, { QStringLiteral("--test-dependencies") }, environment);
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.tmp() + QStringLiteral("/Tavrel Limnex x")));
    EXPECT_TRUE(first.waitForFinished(40000));
    EXPECT_EQ(first.exitCode(), 0) << QString::fromLocal8Bit(first.readAll()).toStdString();

    const AppRun alone = runApplication(program, { QStringLiteral("--test-dependencies") }, environment);
    EXPECT_EQ(alone.exitCode, 0) << alone.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.tmp() + QStringLiteral("/Tavrel Limnex x")));
}

// Without the procedural engine's OpenGL library beside it, the application says so and ends with 2.
TEST(TavrelLimnex, AMissingEngineLibraryShowsTheBoxAndEndsWithTwo)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    static int rounds = 0;
    if (++rounds > 1)
        GTEST_SKIP() << "the application's boxes are checked in the first round only";
    PrivateHome home;
    QTemporaryDir folder(testFolderTemplate());
    const QString program = linkedApplication(folder, QStringLiteral("TavrelLimnex"));
    ASSERT_FALSE(program.isEmpty());
    const AppRun run = runApplication(program, {}, home.environment());
    EXPECT_EQ(run.exitCode, 2) << run.output.toStdString();
    EXPECT_GE(run.boxesSeen, 1);
}

// With remote scripting on, another program on this machine scripts the running application through the
// loopback server, and a plug-in of the user's folder loads, logs under its name and hears the start.
TEST(TavrelLimnex, RemoteScriptingAndAFolderPlugin)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    PrivateHome home;
    const QString plugin = home.root.filePath(QStringLiteral("home/Documents/Quarvex/Tavrel Limnex/plugins/marker"));
    ASSERT_TRUE(QDir().mkpath(plugin));
    {
        QFile qml(plugin + QStringLiteral("/main.qml"));
        ASSERT_TRUE(qml.open(QIODevice::WriteOnly));
        qml.write("import QtQuick 2.2\nimport Limnex 1.0\nLimnexPlugin {\n"
                  "  onApplicationStarted: {\n"
                  "    qvx.log.info('started ' + qvx.version.api);\n"
                  "    var f = qvx.fileIO.open(qvx.plugin_root_directory + 'started.txt', 'w');\n"
                  "    f.write('started'); f.close();\n"
                  "  }\n}\n");
    }
    ApplicationProcess app;
    ASSERT_NO_FATAL_FAILURE(startWithRemoteScripting(app, home));
    const QString marker = plugin + QStringLiteral("/started.txt");
    for (int i = 0; i < 300 && !QFileInfo::exists(marker) && app.state() == QProcess::Running; ++i)
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(marker)) << QString::fromLocal8Bit(app.readAll()).toStdString();
    EXPECT_EQ(postScript("1+1"), QStringLiteral("2"));
    EXPECT_EQ(postScript("qvx.version.api"), QStringLiteral("\"1.1.7\""));
    EXPECT_TRUE(app.waitForFinished(40000));
    EXPECT_EQ(app.exitCode(), 0) << QString::fromLocal8Bit(app.readAll()).toStdString();

    QFile log(home.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("[INFO] <Plugin - marker> started 1.1.7"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Enable plugin marker located at file://"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Enable plugin  located at qrc:/plugins/defaultjsonserver.qml")))
        << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("[ ERR]"))) << lines.toStdString();
}

// A project made on the command line from a mesh is the one scripts see over the loopback server: its document
// structure, asked as JSON text, is the tree a new project of the cube's two materials holds (python3 compares):
// the paint editor made the project's paint document, installed its root as the application state's document
// and made a texture set per mesh material.
TEST(TavrelLimnex, RemoteScriptingGivesTheDocumentStructureOfTheCommandLineProject)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    PrivateHome home;
    QString mesh;
    ASSERT_NO_FATAL_FAILURE(writeCube(home, mesh));
    ApplicationProcess app;
    ASSERT_NO_FATAL_FAILURE(startWithRemoteScripting(app, home, { QStringLiteral("--mesh"), mesh }));
    // The answer names this run's mesh once its project is open: no other run's application answers here. The
    // structure comes in the same answer: a test run stops by itself ten seconds after its start, which on a
    // busy machine can come right after the project opened.
    const QString meshUrl = QUrl::fromLocalFile(mesh).toString();
    const QByteArray whichMesh = "qvx.project.isOpen() ? JSON.stringify({ mesh: qvx.project.lastImportedMeshUrl(), "
                                 "structure: JSON.stringify(qvx.mapexport.documentStructure()) }) : ''";
    QJsonObject answer;
    for (int i = 0; i < 300 && answer.value("mesh").toString() != meshUrl && app.state() == QProcess::Running; ++i) {
        QThread::msleep(100);
        answer = QJsonDocument::fromJson(answerOf(postScript(whichMesh)).toString().toUtf8()).object();
    }
    ASSERT_EQ(answer.value("mesh").toString(), meshUrl) << QString::fromLocal8Bit(app.readAll()).toStdString();

    // The script compares the JSON text of a string that holds the tree's JSON, as the server answers it.
    const QByteArray structure = quoted(answer.value("structure").toString()).toUtf8();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/document_structure.py") });
    python.write(structure);
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAll().toStdString();
    EXPECT_TRUE(app.waitForFinished(40000));
    EXPECT_EQ(app.exitCode(), 0) << QString::fromLocal8Bit(app.readAll()).toStdString();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The child of a death test starts this executable again rather than forking a process that holds a
    // display connection.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QStringLiteral("Quarvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrel Limnex"));
    Qvx::QvxApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// xdotool's answers as one line; empty when it fails.
QString xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

void clickAt(const QPoint& point)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
        QStringLiteral("click"), QStringLiteral("1") });
}

} // namespace

// Names of the texture sets in the running application's document, as the scripts see them.
QStringList textureSetNames()
{
    const QString answer = postScript("JSON.stringify(qvx.mapexport.documentStructure().materials.map(function (m) "
                                      "{ return m.name; }))");
    // The answer is the JSON text of a string holding the JSON list.
    QStringList names;
    const QRegularExpression name(QStringLiteral(R"re(\\"([^\\"]*)\\")re"));
    for (auto match = name.globalMatch(answer); match.hasNext();)
        names << match.next().captured(1);
    return names;
}

// The texture-set list of a project made from the cube ("Front" and "Side"): a double click on the first row,
// the other texture set's name typed and Return give that name with "_2" in the document; Ctrl+Z, the Edit
// menu's Undo, gives back the old name. The pointer goes where the application shows the first row's name.
TEST(TavrelLimnex, ATextureSetRowRenamesOnDoubleClickAndUndoTakesItBack)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateHome home;
    QString mesh;
    ASSERT_NO_FATAL_FAILURE(writeCube(home, mesh));
    ASSERT_TRUE(waitForRemoteScriptingPort()) << "an earlier application keeps this program's remote-scripting port";
    ApplicationProcess app;
    app.setProcessEnvironment(home.environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral("timeout"),
        { QStringLiteral("90"), QStringLiteral(LIMNEX_APP_PATH), QStringLiteral("--enable-remote-scripting"),
            QStringLiteral("--mesh"), mesh });
    ASSERT_TRUE(app.waitForStarted());
    QStringList names;
    // In the document's order (the mesh's material uids decide it), which the list shows too.
    for (int i = 0; i < 300 && names.size() != 2 && app.state() == QProcess::Running; ++i) {
        QThread::msleep(100);
        names = textureSetNames();
    }
    QStringList sorted = names;
    sorted.sort();
    ASSERT_EQ(sorted, (QStringList { "Front", "Side" })) << QString::fromLocal8Bit(app.readAll()).toStdString();
    // The first row is renamed to the other texture set's name.
    const QStringList renamed { names[1] + QStringLiteral("_2"), names[1] };

    // The first row's name, where the list shows it; the double click opens its editor.
    const QRect name = waitForShown(QStringLiteral("TextureSetView"), names[0]);
    ASSERT_FALSE(name.isNull()) << "no row of " << names[0].toStdString();
    xdotool({ QStringLiteral("mousemove"), QString::number(name.center().x()), QString::number(name.center().y()),
        QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
        QStringLiteral("80"), QStringLiteral("1") });
    ASSERT_FALSE(waitForShown(QStringLiteral("Name"), QStringLiteral("QLineEdit"), 10000).isNull())
        << "the name's editor did not open";
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+a") });
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), names[1] });
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    ASSERT_TRUE(waitUntil([&] { return textureSetNames() == renamed; }, 10000))
        << textureSetNames().join(QLatin1Char(',')).toStdString();

    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+z") });
    EXPECT_TRUE(waitUntil([&] { return textureSetNames() == names; }, 10000))
        << textureSetNames().join(QLatin1Char(',')).toStdString();
    app.stop();
    EXPECT_FALSE(home.log().contains(QStringLiteral("TextureSetView"))) << home.log().toStdString();
}

// Edit > Settings... holds the "Shelf" page with the user's shelf (the default) and the read-only built-in
// shelf; accepting the dialog writes them, and nothing on the way logs an error. The pointer goes where the
// application shows the menu's entries, the page's row and the OK button, found by their names.
TEST(TavrelLimnex, TheSettingsDialogHasTheShelfPage)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    PrivateHome home;
    ASSERT_TRUE(waitForRemoteScriptingPort()) << "an earlier application keeps this program's remote-scripting port";
    DrivenApplication app(
        QStringLiteral(LIMNEX_APP_PATH), { QStringLiteral("--enable-remote-scripting") }, home.environment(), 120);
    const QString main = app.waitForWindow(QStringLiteral("^Tavrel Limnex "), 90000);
    ASSERT_FALSE(main.isEmpty()) << home.log().toStdString();
    ASSERT_TRUE(app.waitWhileWindow(QStringLiteral("^Tavrel Limnex$"))) << "the splash stays";
    // A click that came while the application was busy is repeated until what it opens shows.
    const auto clickUntilShown = [&](const QRect& target, const QString& name, const QString& item) {
        for (int attempt = 0; attempt < 5 && !target.isNull() && app.running(); ++attempt) {
            clickAt(target.center());
            if (!waitForShown(name, item, 5000).isNull())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(clickUntilShown(
        waitForShown(QString(), QStringLiteral("edit")), QStringLiteral("edit"), QStringLiteral("settings")))
        << "no Edit menu";
    ASSERT_TRUE(clickUntilShown(waitForShown(QStringLiteral("edit"), QStringLiteral("settings")),
        QStringLiteral("SettingsManager"), QStringLiteral("Shelf")))
        << "no settings dialog";
    QString dialog;
    ASSERT_TRUE(waitUntil(
        [&] {
            QStringList dialogs = app.windows(QStringLiteral("^Tavrel Limnex$"));
            dialogs.removeAll(main);
            dialog = dialogs.value(0);
            return !dialog.isEmpty();
        },
        10000));
    // The Shelf row, then its page with the shelves' table.
    const QRect shelfRow = shownGeometry(QStringLiteral("SettingsManager"), QStringLiteral("Shelf"));
    ASSERT_TRUE(clickUntilShown(shelfRow, QStringLiteral("ShelfSettings"), QStringLiteral("shelfPaths")))
        << "no Shelf page";
    const QString grab = home.root.filePath(QStringLiteral("settings.png"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("import"), { QStringLiteral("-window"), dialog, grab }), 0);
    const QImage page(grab);
    ASSERT_FALSE(page.isNull());
    EXPECT_GE(page.width(), 500);
    clickAt(waitForShown(QStringLiteral("buttonBox"), QStringLiteral("OK")).center());

    const QString config = home.root.filePath(QStringLiteral("config"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return settingOf(config, QStringLiteral("Shelf"), QStringLiteral("writableShelf"))
                == QStringLiteral("shelf");
        },
        20000));
    EXPECT_EQ(settingOf(config, QStringLiteral("Shelf"), QStringLiteral("pathInfos\\1\\name")), "shelf");
    EXPECT_EQ(settingOf(config, QStringLiteral("Shelf"), QStringLiteral("pathInfos\\2\\name")), "quarvex");
    EXPECT_TRUE(settingOf(config, QStringLiteral("Shelf"), QStringLiteral("pathInfos\\1\\path"))
                    .startsWith(home.root.filePath(QStringLiteral("home"))));

    DrivenApplication::press(main, QStringLiteral("ctrl+q"));
    EXPECT_TRUE(app.process.waitForFinished(30000));
    const QString lines = home.log();
    EXPECT_FALSE(lines.contains(QStringLiteral("DBG ERROR"))) << lines.toStdString();
}
