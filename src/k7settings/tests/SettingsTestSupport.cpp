/*
 * Makes the settings tests independent of the desktop they run on and of each other, by pinning
 * the Qt platform theme before the application exists and emptying the settings file. Stored
 * values are read and written through the external crudini program, so a test sees the text in the
 * file and not what QSettings makes of it. A message box is answered by a timer, which has to be
 * armed before the call that opens the box.
 */
#include "SettingsTestSupport.h"

#include "k7settings/src/SettingsResources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cstdlib>

namespace {
// Standard keys follow the platform theme: the plain X11 one here, whatever desktop the run was started from.
// Set before the test main makes the application.
const bool g_themePinned = [] {
    setenv("QT_QPA_PLATFORMTHEME", "generic", 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    unsetenv("DESKTOP_SESSION");
    unsetenv("KDE_FULL_SESSION");
    return true;
}();
} // namespace

namespace Qvx::test {

void SettingsFixture::SetUp()
{
    ASSERT_TRUE(g_themePinned);
    initSettingsResources();
    // As start-up defines it: the module's icons are found in its resources.
    QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
    clearSettings();
}

void SettingsFixture::TearDown()
{
    clearSettings();
}

QString settingsFilePath()
{
    return QSettings().fileName();
}

void clearSettings()
{
    QSettings settings;
    settings.clear();
    // Writes the emptied store to disk at once, because crudini reads the file and not this
    // process's memory.
    settings.sync();
}

QString storedText(const QString& section, const QString& key)
{
    QProcess crudini;
    crudini.start(QStringLiteral("crudini"), { QStringLiteral("--get"), settingsFilePath(), section, key });
    crudini.waitForFinished(10000);
    // A missing section or key makes crudini fail and gives an empty text, the same as an entry
    // stored empty.
    if (crudini.exitCode() != 0)
        return QString();
    QString value = QString::fromUtf8(crudini.readAllStandardOutput()).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

void storeText(const QString& section, const QString& key, const QString& value)
{
    // crudini writes into an existing file only.
    const QString path = settingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.close();
    const int code = QProcess::execute(
        QStringLiteral("crudini"), { QStringLiteral("--set"), settingsFilePath(), section, key, value });
    ASSERT_EQ(code, 0);
}

void answerNextBox(QMessageBox::StandardButton button, const QString& objectName, QString* text, QString* title)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Looks again every 20 ms without a limit, so arm it when a box is sure to come; text and
        // title must stay valid until then.
        if (!box || (!objectName.isEmpty() && box->objectName() != objectName))
            return;
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        // This runs inside the timer's own signal, so the timer is deleted later; it is stopped
        // before the click so that it cannot fire again meanwhile.
        timer->deleteLater();
        timer->stop();
        box->button(button)->click();
    });
    timer->start();
}

} // namespace Qvx::test
