#pragma once

// Runs the built application as its own process, in a home of its own, and drives it through the X display
// as a user would: windows found by their title with xdotool, keys pressed into the focused one.

#include "k7paint/tests/app/RemoteScripting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <string>
#include <sys/types.h>

namespace Qvx::apptest {

// Folders of these tests, named apart from the application: a lone start of it removes whatever in the temporary
// folder begins with its name ("Tavrel Limnex", this program's name too).
inline QString testFolderTemplate()
{
    return QDir::tempPath() + QStringLiteral("/limnex-app-test-XXXXXX");
}

// Each run of the application gets a temporary folder of its own, so that its clean-up of leftovers reaches
// nothing of other programs.
inline void usePrivateTemp(QProcessEnvironment& environment, const QTemporaryDir& home)
{
    const QString tmp = home.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    environment.insert(QStringLiteral("TMPDIR"), tmp);
}

// A QProcess for `timeout <seconds> <application>`. `timeout` leads a process group of its own with the
// application in it, and QProcess's kill ends only `timeout`: the application would go on running on the shared
// display, answering the searches and holding the port and instance count of the tests after it. This one ends
// the whole group, however the test leaves (a failed assertion included).
class ApplicationProcess : public QProcess
{
public:
    ApplicationProcess() = default;
    ~ApplicationProcess() override { stop(); }
    ApplicationProcess(const ApplicationProcess&) = delete;
    ApplicationProcess& operator=(const ApplicationProcess&) = delete;

    void stop()
    {
        if (state() == QProcess::NotRunning)
            return;
        const auto group = static_cast<pid_t>(processId());
        ::kill(-group, SIGTERM);
        if (!waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            waitForFinished(5000);
        }
    }
};

// The process that `timeout` started.
inline QString applicationPid(qint64 timeoutPid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(timeoutPid));
    if (!children.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(children.readAll()).section(QLatin1Char(' '), 0, 0).trimmed();
}

// The settings file of the application under the configuration folder `configHome`.
inline QString settingsFile(const QString& configHome)
{
    return configHome + QStringLiteral("/Quarvex/Tavrel Limnex.conf");
}

// Writes into the settings of `configHome` that the user has seen the first-run dialogs (the welcome screen
// unless `welcome`, the configuration issues that this test machine's graphics raise) and wants them no more:
// a process test meets only what it looks for.
inline void keepFirstRunDialogsAway(const QString& configHome, bool welcome = false)
{
    QSettings settings(settingsFile(configHome), QSettings::IniFormat);
    if (!welcome)
        settings.setValue(QStringLiteral("WelcomeScreen/dontDisplay"), true);
    settings.setValue(QStringLiteral("GPUIssuesCheck/DoNotDisplay"), true);
}

// A private home for one run: settings, data and temporary files of its own, the test program's own
// remote-scripting port; the first-run dialogs kept away, but for the welcome screen of a `firstStart`.
struct PrivateHome
{
    explicit PrivateHome(bool firstStart = false) { keepFirstRunDialogsAway(config(), firstStart); }
    QTemporaryDir root { testFolderTemplate() };
    QString tmp() const { return root.filePath(QStringLiteral("tmp")); }
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString config() const { return root.filePath(QStringLiteral("config")); }
    QString logFile() const { return root.filePath(QStringLiteral("data/Quarvex/Tavrel Limnex/log.txt")); }
    QString log() const
    {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        usePrivateTemp(environment, root);
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
        environment.insert(QString::fromLatin1(kRemoteScriptingPortVariable), QString::number(remoteScriptingPort()));
        return environment;
    }
};

// A value of the application's settings file, read by crudini rather than by QSettings.
inline QString settingOf(const QString& configHome, const QString& section, const QString& key)
{
    QProcess crudini;
    crudini.start(QStringLiteral("crudini"), { QStringLiteral("--get"), settingsFile(configHome), section, key });
    crudini.waitForFinished(10000);
    if (crudini.exitCode() != 0)
        return QString();
    // QSettings quotes a value that holds a comma or a semicolon.
    QString value = QString::fromUtf8(crudini.readAllStandardOutput()).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// Asks `condition` every 100 ms until it holds; false once `timeoutMs` have passed without.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        QThread::msleep(100);
    }
    return true;
}

// Runs a tool to its end, ten seconds at most (xdotool's --sync waits for ever on a window that went), and
// answers what it printed.
inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished(1000);
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The application started under `timeout`, driven through the display: only its own windows are looked at,
// by the titles of the visible ones (an extended regular expression, as xdotool takes it).
class DrivenApplication
{
public:
    // With `outputFile`, what the application prints goes there: a run that prints much (painting does) would
    // otherwise block once the unread pipe is full.
    DrivenApplication(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
        int seconds, const QString& outputFile = QString())
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        process.start(QStringLiteral("timeout"), QStringList { QString::number(seconds), program } + arguments);
        process.waitForStarted();
    }
    ~DrivenApplication() { process.stop(); }
    DrivenApplication(const DrivenApplication&) = delete;
    DrivenApplication& operator=(const DrivenApplication&) = delete;

    // Without an event loop in the test, QProcess learns of the end only when asked to wait for it.
    bool running() const { return process.state() != QProcess::NotRunning && !process.waitForFinished(0); }

    QStringList windows(const QString& title) const
    {
        const QString pid = applicationPid(process.processId());
        if (pid.isEmpty())
            return {};
        // --all: the process and the title, not either.
        return runTool(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), pid,
                QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title })
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static QString titleOf(const QString& window)
    {
        return runTool(QStringLiteral("xdotool"), { QStringLiteral("getwindowname"), window });
    }
    // The first window of that title, once it shows; empty when none did within `timeoutMs` or the
    // application ended.
    QString waitForWindow(const QString& title, int timeoutMs = 60000) const
    {
        QString found;
        waitUntil(
            [&] {
                found = windows(title).value(0);
                return !found.isEmpty() || !running();
            },
            timeoutMs);
        return found;
    }
    bool waitWhileWindow(const QString& title, int timeoutMs = 60000) const
    {
        return waitUntil([&] { return windows(title).isEmpty(); }, timeoutMs);
    }
    // Keys go where the focus is, as the user's do: into `window`, given the focus first.
    static void press(const QString& window, const QString& keys) { xdotoolInto(window, QStringLiteral("key"), keys); }
    static void type(const QString& window, const QString& text) { xdotoolInto(window, QStringLiteral("type"), text); }
    // Presses `keys` into `window` until `done` holds. A press that came before the application was ready
    // for it (still starting, or busy) is repeated: only for keys whose second press changes nothing once
    // the first has worked, such as one that opens a modal window.
    bool pressUntil(
        const QString& window, const QString& keys, const std::function<bool()>& done, int timeoutMs = 60000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (running() && !clock.hasExpired(timeoutMs)) {
            press(window, keys);
            if (waitUntil(done, 3000))
                return true;
        }
        return done();
    }

    mutable ApplicationProcess process;

private:
    static void xdotoolInto(const QString& window, const QString& command, const QString& what)
    {
        runTool(QStringLiteral("xdotool"), { QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
        runTool(QStringLiteral("xdotool"), { command, QStringLiteral("--clearmodifiers"), what });
    }
};

// True once the application answers that a project is open; false when it ended first or after three minutes.
inline bool waitForOpenProject(const DrivenApplication& app)
{
    return waitUntil([&] { return postScript("qvx.project.isOpen()") == "true" || !app.running(); }, 180000)
        && app.running();
}

// The end of what a run printed into `file`, for a failure's message.
inline std::string printedTail(const QString& file)
{
    QFile printed(file);
    return printed.open(QIODevice::ReadOnly) ? QString::fromUtf8(printed.readAll()).right(4000).toStdString()
                                             : std::string();
}

} // namespace Qvx::apptest
